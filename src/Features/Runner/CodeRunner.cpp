#include "CodeRunner.h"

CodeRunner::CodeRunner(QObject* parent) : QObject(parent) {}

void CodeRunner::setOutput(const QString& output) {
    if (output == m_output)
        return;
    m_output = output;
    emit outputChanged();
}

void CodeRunner::run(const QUrl&, Completion completion) {
    if (completion)
        completion(false);
}

void CodeRunner::runCode(const QString&, Language, Completion completion) {
    if (completion)
        completion(false);
}
