#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// One suggestion of the completion pop-up.
struct CompletionItem {
    enum class CompletionType { keyword, function, variable, type, snippet, property, method };

    QUuid id = QUuid::createUuid();
    QString text; // shown and matched
    CompletionType type = CompletionType::keyword;
    QString detail;                    // the short label at the row's right end
    std::optional<QString> insertText; // inserted instead of `text`

    // The badge letter of a row of this type ("k", "f", "v", "T", "S", "p", "m").
    static QString badgeLetter(CompletionType type);
    // The badge's fill, one of the named system colours.
    static QColor badgeColor(CompletionType type);
};
