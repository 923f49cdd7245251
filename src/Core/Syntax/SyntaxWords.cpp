/*
 * Holds the fixed word lists for the highlighter's keyword rules, one accessor per list. Each
 * accessor builds its list in a function-local static on the first call. C++ initializes such a
 * static exactly once, even when threads race, and then hands back the same object by const
 * reference for the rest of the process. The SyntaxRules header says wordListPattern takes its
 * words unescaped, so every entry here must be plain regex text. The entries use only letters,
 * digits and "@", so none of them carries regex syntax.
 */
#include "SyntaxWords.h"

namespace SyntaxWords {

// Swift's declaration words, statements, literals, access modifiers and attributes share one list.
// The attribute entries keep their leading "@" as part of the word.
const QStringList& swiftKeywords() {
    // Built once, on the first call; later calls return this same list without building it again.
    static const QStringList words{"import",
                                   "class",
                                   "struct",
                                   "enum",
                                   "protocol",
                                   "extension",
                                   "func",
                                   "var",
                                   "let",
                                   "if",
                                   "else",
                                   "guard",
                                   "switch",
                                   "case",
                                   "default",
                                   "for",
                                   "while",
                                   "repeat",
                                   "do",
                                   "try",
                                   "catch",
                                   "throw",
                                   "throws",
                                   "rethrows",
                                   "return",
                                   "break",
                                   "continue",
                                   "fallthrough",
                                   "in",
                                   "where",
                                   "is",
                                   "as",
                                   "nil",
                                   "true",
                                   "false",
                                   "self",
                                   "Self",
                                   "super",
                                   "init",
                                   "deinit",
                                   "get",
                                   "set",
                                   "willSet",
                                   "didSet",
                                   "subscript",
                                   "static",
                                   "override",
                                   "final",
                                   "private",
                                   "fileprivate",
                                   "internal",
                                   "public",
                                   "open",
                                   "lazy",
                                   "weak",
                                   "unowned",
                                   "mutating",
                                   "nonmutating",
                                   "convenience",
                                   "required",
                                   "optional",
                                   "some",
                                   "any",
                                   "async",
                                   "await",
                                   "@main",
                                   "@State",
                                   "@Binding",
                                   "@Published",
                                   "@ObservedObject",
                                   "@StateObject",
                                   "@Environment",
                                   "@escaping",
                                   "@autoclosure",
                                   "@available",
                                   "@objc",
                                   "@discardableResult"};
    // The reference stays valid until the process exits, so a caller may keep it instead of
    // calling again.
    return words;
}

// Standard library, SwiftUI and AppKit type names. Some differ from keyword entries only by case,
// such as "Set" here and "set" among the keywords, or "Any" and "any"; the two lists hold them as
// distinct entries.
const QStringList& swiftTypes() {
    // Initialized like the keyword list: once, on first use, and shared after that.
    static const QStringList words{"String",
                                   "Int",
                                   "Double",
                                   "Float",
                                   "Bool",
                                   "Array",
                                   "Dictionary",
                                   "Set",
                                   "Optional",
                                   "Any",
                                   "AnyObject",
                                   "Void",
                                   "Never",
                                   "Result",
                                   "Error",
                                   "Codable",
                                   "Hashable",
                                   "Equatable",
                                   "View",
                                   "Text",
                                   "Button",
                                   "VStack",
                                   "HStack",
                                   "ZStack",
                                   "List",
                                   "ForEach",
                                   "NavigationView",
                                   "NSView",
                                   "NSViewController",
                                   "NSWindow",
                                   "URL",
                                   "Data",
                                   "Date",
                                   "UUID"};
    return words;
}

// Python's reserved words, including the capitalized literals "True", "False" and "None", which
// appear only in that spelling.
const QStringList& pythonKeywords() {
    // The columns are only layout; the order of the entries is the order of the list.
    static const QStringList words{"and",      "as",       "assert", "async", "await",  "break",  "class",
                                   "continue", "def",      "del",    "elif",  "else",   "except", "finally",
                                   "for",      "from",     "global", "if",    "import", "in",     "is",
                                   "lambda",   "nonlocal", "not",    "or",    "pass",   "raise",  "return",
                                   "try",      "while",    "with",   "yield", "True",   "False",  "None"};
    return words;
}

// Common built-in functions. Type names such as "int", "str", "list" and "dict" are listed here,
// not among the Python keywords.
const QStringList& pythonBuiltIns() {
    static const QStringList words{
        "print", "len",  "range",  "str",    "int",        "float",   "list",    "dict",    "set",
        "tuple", "open", "input",  "type",   "isinstance", "hasattr", "getattr", "setattr", "enumerate",
        "zip",   "map",  "filter", "sorted", "reversed",   "sum",     "min",     "max",     "abs"};
    return words;
}

// JavaScript keywords and global values such as "undefined", "NaN" and "Infinity". The RuleList
// comment says TypeScript shares the JavaScript rules, yet no TypeScript type keyword appears
// here.
const QStringList& javascriptKeywords() {
    // Contextual words such as "of", "async" and "await" sit beside the reserved words in the same
    // list.
    static const QStringList words{
        "break", "case",       "catch",  "class",   "const",   "continue",  "debugger", "default", "delete",
        "do",    "else",       "export", "extends", "finally", "for",       "function", "if",      "import",
        "in",    "instanceof", "let",    "new",     "return",  "static",    "super",    "switch",  "this",
        "throw", "try",        "typeof", "var",     "void",    "while",     "with",     "yield",   "async",
        "await", "of",         "true",   "false",   "null",    "undefined", "NaN",      "Infinity"};
    return words;
}

// Shell control words and builtins are mixed with common external commands such as "ls", "grep",
// "sed" and "awk". A rule built from this one list cannot tell a builtin from a command.
const QStringList& shellWords() {
    // Closing words "fi", "esac" and "done" are listed alongside the words they close.
    static const QStringList words{"if",    "then",    "else",     "elif",   "fi",    "case",     "esac",
                                   "for",   "while",   "until",    "do",     "done",  "function", "return",
                                   "exit",  "break",   "continue", "export", "local", "readonly", "source",
                                   "alias", "unalias", "echo",     "printf", "read",  "cd",       "pwd",
                                   "ls",    "cp",      "mv",       "rm",     "mkdir", "rmdir",    "touch",
                                   "cat",   "grep",    "sed",      "awk",    "find",  "xargs"};
    return words;
}

// Go's reserved words together with the predeclared constants "true", "false", "nil" and "iota".
// The predeclared types live in goTypes instead.
const QStringList& goKeywords() {
    static const QStringList words{"break", "case",   "chan",        "const",     "continue", "default",
                                   "defer", "else",   "fallthrough", "for",       "func",     "go",
                                   "goto",  "if",     "import",      "interface", "map",      "package",
                                   "range", "return", "select",      "struct",    "switch",   "type",
                                   "var",   "true",   "false",       "nil",       "iota"};
    return words;
}

// Go's predeclared basic types, sized variants included. "byte" and "rune" are listed apart from
// "uint8" and "int32", which Go treats as the same types.
const QStringList& goTypes() {
    // "error" is an interface type in Go, yet it is listed here with the basic types.
    static const QStringList words{"bool", "byte",  "complex64", "complex128", "error",  "float32", "float64",
                                   "int",  "int8",  "int16",     "int32",      "int64",  "rune",    "string",
                                   "uint", "uint8", "uint16",    "uint32",     "uint64", "uintptr"};
    return words;
}

// Rust's keywords as listed here, with both "self" and "Self" present, since they are different
// words to any exact match.
const QStringList& rustKeywords() {
    static const QStringList words{
        "as",     "async", "await", "break", "const",  "continue", "crate", "dyn",  "else",   "enum",
        "extern", "false", "fn",    "for",   "if",     "impl",     "in",    "let",  "loop",   "match",
        "mod",    "move",  "mut",   "pub",   "ref",    "return",   "self",  "Self", "static", "struct",
        "super",  "trait", "true",  "type",  "unsafe", "use",      "where", "while"};
    return words;
}

// Rust primitive types followed by common standard-library types such as "String", "Vec", "Option"
// and "Arc". The integer widths run from 8 to 128 bits, plus the pointer-sized "isize" and
// "usize".
const QStringList& rustTypes() {
    static const QStringList words{"bool",  "char",   "f32", "f64",    "i8",     "i16", "i32", "i64",
                                   "i128",  "isize",  "str", "u8",     "u16",    "u32", "u64", "u128",
                                   "usize", "String", "Vec", "Option", "Result", "Box", "Rc",  "Arc"};
    // Like every accessor here, returns the one shared instance rather than a copy.
    return words;
}

} // namespace SyntaxWords
