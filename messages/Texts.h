#pragma once

#include <QString>

namespace nerumbo {

/// Every sentence of the desktop program that the user reads in Italian,
/// outside the windows' own forms (their captions are in the .ui files):
/// errors, reasons, notices and the command line's help. The words are in
/// Texts.cpp, one table; %1, %2 … are filled in by Say().
enum class Text {
    // Errors and their reasons, in the window and on the command line.
    UnknownError,
    CannotSaveImage, ///< %1 the quoted file, %2 the reason
    CannotPrintTo, ///< %1 the quoted file, %2 the reason
    NoPrinter,
    PrintRefused,
    PrintFailed,
    OutOfMemory,
    ReasonFolder,
    ReasonNoFolder,
    ReasonNoFile,
    ReasonDenied,
    ReasonDiskFull,
    ReasonReadOnly,
    ReasonFileTooLarge,
    ReasonNameTooLong,
    ReasonTooManyLinks,
    ReasonInputOutput,
    ReasonBusy,
    ReasonTooManyFiles,
    ReasonNotRegular,
    ReasonReadFailed,
    ReasonWriteFailed,
    ReasonSystem, ///< %1 the system's error number
    ReasonUnknown,
    ReasonNoPipeReader,
    ReasonPipeClosed,
    PrinterNotReady,
    PrinterStoppedPages,
    PictureTooLarge, ///< %1 × %2 the picture's pixels, %3 the limit's words
    PictureLimitSide, ///< %1 the longest side
    PictureLimitPixels, ///< %1 the most pixels
    // The picture's errors on the command line (the window keeps its own words).
    PictureCannotOpen, ///< %1 the quoted file, %2 the reason
    PictureUnknownType, ///< %1 the extension, %2 the extensions read
    PictureInvalid, ///< %1 the type's name (GIF, PNG …)
    // The command line.
    UnknownOption, ///< %1 the option as typed
    UnknownOptions, ///< %1 the options as typed
    MissingValue, ///< %1 the option
    UnexpectedValue, ///< %1 the option
    RepeatedOption, ///< %1 the option
    UnexpectedArgument, ///< %1 the argument
    HelpHint, ///< %1 the program
    CannotReadText, ///< %1 the source, %2 the reason
    FromStandardInput,
    FromFile, ///< %1 the quoted file
    TextFileTooLong, ///< %1 the limit
    TextNotUtf8, ///< %1 the source
    OfStandardInput,
    OfFile, ///< %1 the quoted file
    TextAndTextFile,
    NoText,
    TextWithoutOutput,
    OnlyWithOutput, ///< %1 the option
    UnknownOutputType, ///< %1 the quoted file
    ScaleOnlyPng,
    BadScale, ///< %1 the largest scale, %2 the value given
    BadPapyrus,
    TextTooLong, ///< %1 the counted length, %2 the limit
    EmptyText,
    NothingWritable,
    NoScreen,
    OnlyWithOption, ///< %1 the option, %2 the option it needs
    NotWithOption, ///< %1 the option, %2 the option it excludes
    // Cartouches and class sheets.
    DroppedCharacters, ///< %1 the characters left out
    CartoucheNoLetters,
    CartoucheNothingToWrite,
    CartoucheTooLong, ///< %1 the characters to write, %2 the most
    CartoucheGlyphSize, ///< %1 the least, %2 the most
    CartoucheNoName,
    CartoucheWithoutOutput,
    BadGlyphMm, ///< %1 the least, %2 the most, %3 the value given
    GlyphMmOutOfRange, ///< %1 the least, %2 the most
    DpiOnlyPng,
    BadDpi, ///< %1 the least, %2 the most, %3 the value given
    CartouchePngTooLarge, ///< %1 × %2 the picture's pixels
    CartoucheDescription, ///< %1 the name
    SheetsWithoutOutput,
    SheetsOnlyPdf, ///< %1 the quoted file
    BadPaper, ///< %1 the value given
    CannotReadNameList, ///< %1 the source (FromFile, FromStandardInput), %2 the reason
    NameListFileTooLarge, ///< %1 the quoted file or OfStandardInput
    BadNameList, ///< %1 the quoted file or FromStandardInput, %2 the problem
    NameListProblem, ///< %1 the problem
    OneName, ///< %1 the pages
    ManyNames, ///< %1 the names
    SheetsDocumentTitle,
    // The picture dialog's preview.
    NoPreview,
    PreviewLoading,
    // The command line's help.
    HelpUsage, ///< %1 the program
    HelpAbout,
    HelpOptions,
    HelpExamples, ///< %1 the program
    HelpQtOptions,
    OptionHelp,
    OptionVersion,
    OptionText, ///< %1 the limit
    OptionTextFile,
    OptionOutput,
    OptionScale, ///< %1 the largest scale, %2 the default
    OptionPapyrus,
    OptionUnicode,
    OptionCartouche, ///< %1 the most characters
    OptionHorizontal,
    OptionGlyphMm, ///< %1 the least, %2 the most, %3 the default
    OptionDpi, ///< %1 the least, %2 the most, %3 the default
    OptionSheets,
    OptionPaper,
    ValuePaper,
    ValueText,
    ValueFile,
    ValueNumber,
    ValuePapyrus,
    ValueQt,
    // What a screen reader reads on the papyrus.
    BlankCell,
    PapyrusCells,
    PapyrusHelp,
    // Titles.
    ProgramTitle,
    SaveImageTitle,
    SaveCartoucheTitle,
    CartoucheFileTypes,
    OpenNameListTitle,
    NameListFileTypes,
    SaveSheetsTitle,
};

/// The words of a text, its %1, %2 … still in place.
QString Words(Text text);

/// The words of a text with its %1, %2 … filled in.
template <typename... Args> QString Say(Text text, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0)
        return Words(text);
    else
        return Words(text).arg(args...);
}

} // namespace nerumbo
