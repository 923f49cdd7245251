#pragma once

#include <QList>
#include <QtGlobal>

// What a coloured stretch of text is; the theme turns it into a colour when the
// colours are applied, so one colouring result serves every theme.
enum class HighlightRole : quint8 {
    text, // the base colour: text no rule matched
    comment,
    string,
    number,
    keyword,
    type,
    function,
    attribute,
    operatorSymbol,
    variable,
};

// One run of text in one role. Offsets are UTF-16 code units of the coloured text.
struct HighlightSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    HighlightRole role = HighlightRole::text;

    qsizetype end() const { return start + length; }
    friend bool operator==(const HighlightSpan&, const HighlightSpan&) = default;
};

using HighlightSpans = QList<HighlightSpan>;
