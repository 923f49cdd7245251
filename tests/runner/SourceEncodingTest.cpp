/*
 * Checks that SourceEncoding::foreignDeclaration finds, per language, a declared source encoding
 * other than UTF-8 and reports its text and 1-based line, and that refusalText words a message
 * from such a result. Python is read only in its first two lines, Ruby through magic comments and
 * shebang switches, and PHP through a declare directive. JavaScript and shell files get no
 * declaration at all.
 */
#include "Features/Runner/SourceEncoding.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Which code names a source encoding that its interpreter would honour and that is not UTF-8.
TEST(SourceEncoding, findsEveryDeclarationAnInterpreterHonours) {
    // An empty encoding means no declaration is expected, and line is then unused.
    const struct {
        const char* name;
        const char* extension;
        QString code;
        QString encoding; // "" for none
        int line;
    } cases[] = {
        {"PEP 263 on line 1", "py", "# coding: utf-7\nprint(1)\n", "utf-7", 1},
        {"PEP 263 on line 2", "py", "#!/usr/bin/env python3\n# -*- coding: latin-1 -*-\n", "latin-1", 2},
        {"lines ended by CR alone", "py", "#!/usr/bin/python3\r# coding=utf_7\rprint(1)", "utf_7", 2},
        {"CR LF lines", "py", "\r\n#coding:cp1252\r\n", "cp1252", 2},
        {"vim's form", "py", "# vim: set fileencoding=utf-16 :\n", "utf-16", 1},
        {"line 3 is not read", "py", "\n\n# coding: utf-7\n", "", 0},
        {"not in a comment", "py", "s = 'coding: utf-7'\n", "", 0},
        {"UTF-8", "py", "# coding: utf-8\n", "", 0},
        {"UTF8 in capitals", "py", "# -*- coding: UTF8 -*-\n", "", 0},
        {"emacs' utf-8-unix", "py", "# -*- coding: utf-8-unix -*-\n", "", 0},
        {"Ruby's magic comment", "rb", "# encoding: ascii-8bit\nputs 1\n", "ascii-8bit", 1},
        {"Ruby after its shebang", "rb", "#!/usr/bin/env ruby\n# -*- coding: Shift_JIS -*-\n", "Shift_JIS",
         2},
        {"Ruby in capitals", "rb", "# Encoding: EUC-JP\n", "EUC-JP", 1},
        {"PHP declare", "php", "<?php\n\ndeclare(encoding='ISO-8859-1');\necho 1;\n", "ISO-8859-1", 3},
        {"PHP declare UTF-8", "php", "<?php declare(encoding=\"UTF-8\"); echo 1;", "", 0},
        {"PHP declare with comments between its words", "php",
         "<?php declare /* a */ ( /* b */ encoding /* c */ = /* d */ 'SJIS');", "SJIS", 1},
        {"PHP line comments between its words", "php", "<?php declare # c\n(encoding // d\n= 'SJIS');",
         "SJIS", 3},
        {"PHP in capitals beside another directive", "php", "<?php\nDECLARE(ticks=1, ENCODING='ISO-8859-1');",
         "ISO-8859-1", 2},
        {"PHP name built of pieces", "php", "<?php declare(encoding='S'.'JIS');", "'S'.'JIS'", 1},
        {"PHP name with an escape", "php", "<?php declare(encoding=\"\\x53JIS\");", "\"\\x53JIS\"", 1},
        {"PHP other directives only", "php", "<?php declare(strict_types=1); echo 'encoding=x';", "", 0},
        {"Ruby -Ks", "rb", "#!/usr/bin/ruby -Ks\nputs 1\n", "Windows-31J", 1},
        {"Ruby -K after other switches", "rb", "#!/usr/bin/env ruby -w -Ke\n", "EUC-JP", 1},
        {"Ruby -E and its internal encoding", "rb", "#!ruby -EUTF-8:Shift_JIS\n", "UTF-8:Shift_JIS", 1},
        {"Ruby --encoding", "rb", "#!ruby --encoding Shift_JIS\n", "Shift_JIS", 1},
        {"Ruby's later shebang", "rb", "#!/bin/sh\nexit 0\n#!ruby -Kn\n", "ASCII-8BIT", 3},
        {"Ruby's coding after a later shebang", "rb", "#!/bin/sh\nexit 0\n#!ruby\n# coding: euc-jp\n",
         "euc-jp", 4},
        {"Ruby -Ku and a library named E", "rb", "#!ruby -Ku -rEnglish -I/Eve\n", "", 0},
        {"JavaScript has no declaration", "js", "// coding: utf-7\n", "", 0},
        {"shell has none", "sh", "# coding: utf-7\n", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ruby switches map to names: -Ks gives Windows-31J, -Ke gives EUC-JP and -Kn gives
        // ASCII-8BIT, while -Ku is UTF-8 and so gives nothing. PHP values built from pieces or
        // escapes come back as the raw expression text.
        const auto declared = SourceEncoding::foreignDeclaration(c.code, QString::fromLatin1(c.extension));
        if (c.encoding.isEmpty()) {
            // The streamed message is evaluated only when the expectation fails, that is when a
            // value exists, so the dereference is never made on an empty optional.
            EXPECT_FALSE(declared.has_value()) << declared->encoding.toStdString();
            continue;
        }
        // ASSERT ends the whole test here, so later rows are not checked once one row finds
        // nothing.
        ASSERT_TRUE(declared.has_value());
        EXPECT_EQ(declared->encoding, c.encoding);
        EXPECT_EQ(declared->line, c.line);
    }
}

TEST(SourceEncoding, refusalNamesTheEncodingAndItsLine) {
    // The declaration is passed as {encoding, line} together with the language name that the
    // message uses.
    const QString text = SourceEncoding::refusalText({"utf-7", 2}, "Python");
    EXPECT_TRUE(text.contains(u"Line 2 declares the source encoding \u201Cutf-7\u201D"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Python would read")) << text.toStdString();
}
