#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The lesson panel's texts in English and Korean, and the small rules that build them.
namespace LessonTexts {

struct PanelTexts {
    QString headerLabel;
    QString openLesson;
    QString keyHeading;
    QString noKeysNeeded;
    QString recheck;
    QString moreKeys; // %1 is the number of names without a row
    QString copyExport;
    QString copied;
    QString getKey; // followed by the console name
    QString otherVendorConsole;
    QString diagnosisHeading;
    QString textbookHeading;
    QString textbookNote;
    QString tipsHeading;
    QStringList tips;
};

// Korean when the lesson's language code, lower-cased, begins with "ko".
bool isKorean(const std::optional<QString>& lang);

const PanelTexts& panelTexts(bool korean);

// Where a key is had: the vendor's console host for the two known names, else a generic text.
QString consoleName(const QString& key, bool korean);

// "Lines 12–30" in English, "12–30 행" in Korean.
QString regionText(int regionStart, int regionEnd, bool korean);

// "export NAME=..." for the learner to fill in.
QString exportLine(const QString& key);

// [A-Za-z_][A-Za-z0-9_]*: only such names can be exported by a shell line.
bool isValidEnvironmentName(const QString& name);

} // namespace LessonTexts
