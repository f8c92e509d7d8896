/*
 * Holds the Italian wording the program shows, one entry for each value of Text: whole messages,
 * reasons and phrases that fit into other messages, help, window titles and file filters. Words
 * returns an entry with its markers %1, %2 and %3 still open; they are filled by number, so an
 * entry and its caller must agree on what each one stands for. Reasons and inserted phrases have
 * neither capital nor full stop, because they are set inside another sentence.
 */
#include "Texts.h"

namespace nerumbo {

// One table: a switch, so that a text without words does not compile
// (-Wswitch), and each text's words stand beside its name.
QString Words(Text text)
{
    // A default label here would silence -Wswitch and let a new value without words compile.
    switch (text) {
    case Text::UnknownError: return QStringLiteral("Errore sconosciuto");
    // %1 is the file and %2 a reason such as "il disco è pieno". The text supplies the colon and
    // the full stop, so a reason that brought its own would double them.
    case Text::CannotSaveImage: return QStringLiteral("Impossibile salvare l'immagine in %1: %2.");
    case Text::CannotPrintTo: return QStringLiteral("Impossibile stampare in %1: %2.");
    case Text::NoPrinter: return QStringLiteral("Nessuna stampante disponibile.");
    case Text::PrintRefused: return QStringLiteral("La stampante non ha accettato la stampa.");
    case Text::PrintFailed: return QStringLiteral("Impossibile completare la stampa.");
    // Belongs to the reasons although its name lacks the prefix: the table of errno numbers gives
    // it for ENOMEM, so it stays in lower case and without a full stop.
    case Text::OutOfMemory: return QStringLiteral("memoria insufficiente");
    case Text::ReasonFolder: return QStringLiteral("è una cartella");
    case Text::ReasonNoFolder: return QStringLiteral("la cartella non esiste");
    case Text::ReasonNoFile: return QStringLiteral("il file non esiste");
    case Text::ReasonDenied: return QStringLiteral("permesso negato");
    case Text::ReasonDiskFull: return QStringLiteral("il disco è pieno");
    case Text::ReasonReadOnly: return QStringLiteral("il disco è di sola lettura");
    case Text::ReasonFileTooLarge: return QStringLiteral("il file è troppo grande");
    case Text::ReasonNameTooLong: return QStringLiteral("il nome è troppo lungo");
    case Text::ReasonTooManyLinks: return QStringLiteral("troppi collegamenti simbolici");
    case Text::ReasonInputOutput: return QStringLiteral("errore di lettura o scrittura del disco");
    case Text::ReasonBusy: return QStringLiteral("il file è in uso");
    case Text::ReasonTooManyFiles: return QStringLiteral("troppi file aperti");
    case Text::ReasonNotRegular: return QStringLiteral("non è un file normale");
    case Text::ReasonReadFailed: return QStringLiteral("errore di lettura");
    case Text::ReasonWriteFailed: return QStringLiteral("errore di scrittura");
    case Text::ReasonSystem: return QStringLiteral("errore del sistema %1");
    // The same words as UnknownError but in lower case: that one stands alone, this one follows a
    // colon.
    case Text::ReasonUnknown: return QStringLiteral("errore sconosciuto");
    case Text::ReasonNoPipeReader: return QStringLiteral("nessun programma sta leggendo dalla pipe");
    case Text::ReasonPipeClosed: return QStringLiteral("il programma che leggeva dalla pipe l'ha chiusa");
    case Text::PrinterNotReady: return QStringLiteral("Impossibile stampare: la stampante non è pronta.");
    case Text::PrinterStoppedPages:
        return QStringLiteral("Impossibile stampare: la stampante ha smesso di accettare pagine.");
    // %3 takes a closing phrase, which the two limits below fit: "Immagine troppo grande: 50000 ×
    // 20 pixel, al massimo 30000 pixel per lato".
    case Text::PictureTooLarge: return QStringLiteral("Immagine troppo grande: %1 × %2 pixel, %3");
    case Text::PictureLimitSide: return QStringLiteral("al massimo %1 pixel per lato");
    case Text::PictureLimitPixels: return QStringLiteral("al massimo %1 pixel in tutto");
    case Text::PictureCannotOpen: return QStringLiteral("Impossibile aprire l'immagine %1: %2.");
    // The dot is part of the text, so %1 is an extension without one: "psd" gives "(.psd)".
    case Text::PictureUnknownType: return QStringLiteral("Tipo di immagine sconosciuto (.%1): si aprono %2.");
    case Text::PictureInvalid: return QStringLiteral("Il file non è un'immagine %1 valida.");
    case Text::UnknownOption: return QStringLiteral("Opzione sconosciuta: %1.");
    case Text::UnknownOptions: return QStringLiteral("Opzioni sconosciute: %1.");
    // The text has no dashes, so %1 has to bring them; OnlyWithOutput, OnlyWithOption and
    // NotWithOption write "--" themselves and need the bare name.
    case Text::MissingValue: return QStringLiteral("Manca il valore di %1.");
    case Text::UnexpectedValue: return QStringLiteral("%1 non vuole un valore.");
    case Text::RepeatedOption: return QStringLiteral("%1 è data più di una volta.");
    case Text::UnexpectedArgument: return QStringLiteral("Argomento inatteso: %1.");
    // The leading space joins this to the end of an error message on the same line.
    case Text::HelpHint: return QStringLiteral(" Usare \"%1 --help\" per ulteriori informazioni.");
    // %1 is a whole phrase, not a name, because Italian melts the preposition into the article:
    // FromFile gives "il testo da lettera.txt", FromStandardInput "il testo dallo standard input".
    case Text::CannotReadText: return QStringLiteral("Impossibile leggere il testo %1: %2.");
    case Text::FromStandardInput: return QStringLiteral("dallo standard input");
    case Text::FromFile: return QStringLiteral("da %1");
    case Text::TextFileTooLong:
        return QStringLiteral("Testo troppo lungo: più di %1 caratteri (un a capo conta due).");
    // Takes OfFile or OfStandardInput for %1, as in "Il testo di lettera.txt non è UTF-8 valido."
    case Text::TextNotUtf8: return QStringLiteral("Il testo %1 non è UTF-8 valido.");
    case Text::OfStandardInput: return QStringLiteral("dello standard input");
    case Text::OfFile: return QStringLiteral("di %1");
    case Text::TextAndTextFile: return QStringLiteral("--text e --text-file non vanno insieme.");
    case Text::NoText: return QStringLiteral("Manca il testo: --text o --text-file.");
    case Text::TextWithoutOutput: return QStringLiteral("Il testo va con --output o con --unicode.");
    case Text::OnlyWithOutput: return QStringLiteral("--%1 vale solo con --output.");
    case Text::UnknownOutputType:
        return QStringLiteral("Tipo di file sconosciuto: %1 (si salva come .png, .svg o .pdf).");
    case Text::ScaleOnlyPng: return QStringLiteral("--scale vale solo per le immagini PNG.");
    // %1 is the highest scale and %2 what the user typed; swapping them would still compile and
    // give a wrong sentence.
    case Text::BadScale: return QStringLiteral("--scale vuole un numero intero da 1 a %1, non \"%2\".");
    case Text::BadPapyrus: return QStringLiteral("--papyrus vuole off o il file di un'immagine.");
    case Text::TextTooLong:
        return QStringLiteral("Testo troppo lungo: %1 caratteri, al massimo %2 (un a capo conta due).");
    case Text::EmptyText: return QStringLiteral("Il testo è vuoto: non c'è nulla da scrivere.");
    case Text::NothingWritable:
        return QStringLiteral(
            "Il testo non ha lettere, vocali accentate né spazi: non c'è nulla da scrivere.");
    case Text::NoScreen:
        return QStringLiteral("Nessuno schermo trovato: la finestra non può aprirsi. Senza schermo il papiro "
                              "si salva in un file con --output.");
    case Text::OnlyWithOption: return QStringLiteral("--%1 vale solo con --%2.");
    case Text::NotWithOption: return QStringLiteral("--%1 non va con --%2.");
    case Text::DroppedCharacters: return QStringLiteral("Tralasciati i caratteri senza geroglifico: %1");
    case Text::CartoucheNoLetters: return QStringLiteral("Scrivere un nome con almeno una lettera.");
    case Text::CartoucheNothingToWrite:
        return QStringLiteral("Il nome non ha lettere da scrivere in geroglifici.");
    case Text::CartoucheTooLong:
        return QStringLiteral("Nome troppo lungo per un cartiglio: %1 caratteri da scrivere, al massimo %2.");
    case Text::CartoucheGlyphSize: return QStringLiteral("L'altezza dei segni va da %1 a %2 mm.");
    case Text::CartoucheNoName: return QStringLiteral("Manca il nome del cartiglio: --text o --text-file.");
    case Text::CartoucheWithoutOutput:
        return QStringLiteral("Il cartiglio va con --output: un file .png, .svg o .pdf.");
    // Three markers: the lowest and highest size, then the rejected value. GlyphMmOutOfRange has
    // the same range without the third.
    case Text::BadGlyphMm: return QStringLiteral("--glyph-mm vuole un numero da %1 a %2, non \"%3\".");
    case Text::GlyphMmOutOfRange: return QStringLiteral("--glyph-mm vuole un numero da %1 a %2.");
    case Text::DpiOnlyPng: return QStringLiteral("--dpi vale solo per le immagini PNG.");
    case Text::BadDpi: return QStringLiteral("--dpi vuole un numero intero da %1 a %2, non \"%3\".");
    // Starts in lower case and has no full stop, like the reasons above, so it fits after a colon
    // as in CannotSaveImage. The two literals are joined by the compiler, and the space that ends
    // the first one keeps the words apart.
    case Text::CartouchePngTooLarge:
        return QStringLiteral("l'immagine sarebbe di %1 × %2 pixel, troppo grande: scegliere meno punti per "
                              "pollice o glifi più piccoli");
    case Text::CartoucheDescription: return QStringLiteral("Cartiglio: %1");
    case Text::SheetsWithoutOutput: return QStringLiteral("Le schede vanno con --output, un file .pdf.");
    case Text::SheetsOnlyPdf: return QStringLiteral("Le schede si salvano in PDF, non in %1.");
    case Text::BadPaper: return QStringLiteral("--paper vuole a4 o letter, non \"%1\".");
    case Text::CannotReadNameList: return QStringLiteral("Impossibile leggere l'elenco dei nomi %1: %2.");
    case Text::NameListFileTooLarge:
        return QStringLiteral("Il file %1 è troppo grande per essere l'elenco dei nomi.");
    case Text::BadNameList: return QStringLiteral("Elenco dei nomi %1: %2.");
    case Text::NameListProblem: return QStringLiteral("L'elenco dei nomi: %1");
    // Singular and plural need their own texts, and %1 changes its meaning: here it is the number
    // of pages, as in "1 nome: 3 pagine.", while in ManyNames it is the number of names, as in "12
    // nomi."
    case Text::OneName: return QStringLiteral("1 nome: %1 pagine.");
    case Text::ManyNames: return QStringLiteral("%1 nomi.");
    case Text::SheetsDocumentTitle: return QStringLiteral("Nomi in geroglifici: schede per la classe");
    case Text::NoPreview: return QStringLiteral("Nessuna anteprima");
    case Text::PreviewLoading: return QStringLiteral("Anteprima…");
    // From here to HelpQtOptions the texts carry their own line breaks, so the pieces can be
    // written one after another with nothing between them.
    case Text::HelpUsage: return QStringLiteral("Uso: %1 [opzioni]\n");
    case Text::HelpAbout:
        return QStringLiteral("Scrive un testo italiano in geroglifici su un papiro. Senza opzioni apre il "
                              "papiro.\n");
    case Text::HelpOptions: return QStringLiteral("\nOpzioni:\n");
    // QString::arg replaces every occurrence of the lowest marker, so one argument, the program's
    // name, fills all five lines. Option names are written out here and have to change with the
    // options themselves.
    case Text::HelpExamples:
        return QStringLiteral("\nEsempi:\n"
                              "  %1 --text \"Ciao Roma\" --output papiro.png\n"
                              "  %1 --text-file lettera.txt --papyrus off --output lettera.pdf\n"
                              "  %1 --unicode --text \"Ciao\"\n"
                              "  %1 --text \"Giulia\" --cartouche --output giulia.pdf\n"
                              "  %1 --sheets nomi.txt --output classe.pdf\n");
    case Text::HelpQtOptions:
        return QStringLiteral(
            "\nAccetta anche le opzioni che Qt legge da sé, come -platform, -style e -reverse.\n");
    case Text::OptionHelp: return QStringLiteral("Mostra questo aiuto ed esce.");
    case Text::OptionVersion: return QStringLiteral("Mostra la versione del programma ed esce.");
    case Text::OptionText:
        return QStringLiteral("Il testo da scrivere (al massimo %1 caratteri, un a capo conta due).");
    case Text::OptionTextFile:
        return QStringLiteral("Legge il testo da un file UTF-8; - per lo standard input.");
    case Text::OptionOutput:
        return QStringLiteral("Salva il papiro in un file senza aprire la finestra: .png, .svg o .pdf.");
    // %1 is the highest scale and %2 the default; the 1 is fixed in the words, as it is in
    // BadScale.
    case Text::OptionScale: return QStringLiteral("Scala dell'immagine PNG, da 1 a %1 (predefinita: %2).");
    case Text::OptionPapyrus:
        return QStringLiteral(
            "Sfondo del papiro salvato: off per nessuno, o un'immagine come in \"Cambia Papiro\".");
    case Text::OptionUnicode:
        return QStringLiteral("Scrive il testo in geroglifici Unicode sullo standard output.");
    case Text::OptionCartouche:
        return QStringLiteral(
            "Scrive il testo come un nome in un cartiglio (al massimo %1 caratteri), in --output.");
    case Text::OptionHorizontal: return QStringLiteral("Cartiglio orizzontale, da sinistra a destra.");
    case Text::OptionGlyphMm:
        return QStringLiteral("Altezza dei segni del cartiglio in millimetri, da %1 a %2 (predefinita: %3).");
    case Text::OptionDpi:
        return QStringLiteral("Punti per pollice del cartiglio PNG, da %1 a %2 (predefiniti: %3).");
    case Text::OptionSheets:
        return QStringLiteral(
            "Schede per la classe da un elenco di nomi (.txt o .csv, UTF-8, uno per riga; - per "
            "lo standard input), in un --output PDF.");
    case Text::OptionPaper: return QStringLiteral("Formato delle schede: a4 (predefinito) o letter.");
    // These short entries stand for an option's value in the help; a bar separates the choices,
    // and a4 and letter are words to be typed as they are, the same two as in BadPaper.
    case Text::ValuePaper: return QStringLiteral("a4|letter");
    case Text::ValueText: return QStringLiteral("testo");
    case Text::ValueFile: return QStringLiteral("file");
    case Text::ValueNumber: return QStringLiteral("N");
    case Text::ValuePapyrus: return QStringLiteral("off|file");
    case Text::ValueQt: return QStringLiteral("valore");
    case Text::BlankCell: return QStringLiteral("spazio");
    case Text::PapyrusCells: return QStringLiteral("Testo in ideogrammi");
    case Text::PapyrusHelp:
        return QStringLiteral(
            "Le frecce scorrono i segni, il tasto Menu o Maiusc+F10 apre i comandi, Ctrl+C copia il papiro.");
    case Text::ProgramTitle: return QStringLiteral("Valtrisco Nerumbo");
    case Text::SaveImageTitle: return QStringLiteral("Salva immagine");
    case Text::SaveCartoucheTitle: return QStringLiteral("Salva il cartiglio");
    case Text::CartoucheFileTypes:
        // Qt's file dialog parses this: ";;" parts the filters and the pattern in brackets selects
        // the files, so only the words before the brackets are free to change.
        return QStringLiteral("PDF (*.pdf);;Immagine PNG (*.png);;Disegno SVG (*.svg)");
    case Text::OpenNameListTitle: return QStringLiteral("Apri l'elenco dei nomi");
    // Two patterns in one filter are separated by a space; the second filter, with a bare *, shows
    // every file.
    case Text::NameListFileTypes: return QStringLiteral("Elenchi di nomi (*.txt *.csv);;Tutti i file (*)");
    case Text::SaveSheetsTitle: return QStringLiteral("Salva le schede");
    }
    // Reached only by a value outside the enumeration, such as one made by a cast; without it the
    // function would end with no return value, which is undefined behaviour.
    return {};
}

} // namespace nerumbo
