#include "Texts.h"

namespace nerumbo {

// One table: a switch, so that a text without words does not compile
// (-Wswitch), and each text's words stand beside its name.
QString Words(Text text)
{
    switch (text) {
    case Text::UnknownError: return QStringLiteral("Errore sconosciuto");
    case Text::CannotSaveImage: return QStringLiteral("Impossibile salvare l'immagine in %1: %2.");
    case Text::CannotPrintTo: return QStringLiteral("Impossibile stampare in %1: %2.");
    case Text::NoPrinter: return QStringLiteral("Nessuna stampante disponibile.");
    case Text::PrintRefused: return QStringLiteral("La stampante non ha accettato la stampa.");
    case Text::PrintFailed: return QStringLiteral("Impossibile completare la stampa.");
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
    case Text::ReasonUnknown: return QStringLiteral("errore sconosciuto");
    case Text::PictureTooLarge: return QStringLiteral("Immagine troppo grande: %1 × %2 pixel, %3");
    case Text::PictureLimitSide: return QStringLiteral("al massimo %1 pixel per lato");
    case Text::PictureLimitPixels: return QStringLiteral("al massimo %1 pixel in tutto");
    case Text::PictureCannotOpen: return QStringLiteral("Impossibile aprire l'immagine %1: %2.");
    case Text::PictureUnknownType: return QStringLiteral("Tipo di immagine sconosciuto (.%1): si aprono %2.");
    case Text::PictureInvalid: return QStringLiteral("Il file non è un'immagine %1 valida.");
    case Text::UnknownOption: return QStringLiteral("Opzione sconosciuta: %1.");
    case Text::UnknownOptions: return QStringLiteral("Opzioni sconosciute: %1.");
    case Text::MissingValue: return QStringLiteral("Manca il valore di %1.");
    case Text::UnexpectedValue: return QStringLiteral("%1 non vuole un valore.");
    case Text::RepeatedOption: return QStringLiteral("%1 è data più di una volta.");
    case Text::UnexpectedArgument: return QStringLiteral("Argomento inatteso: %1.");
    case Text::HelpHint: return QStringLiteral(" Usare \"%1 --help\" per ulteriori informazioni.");
    case Text::CannotReadText: return QStringLiteral("Impossibile leggere il testo %1: %2.");
    case Text::FromStandardInput: return QStringLiteral("dallo standard input");
    case Text::FromFile: return QStringLiteral("da %1");
    case Text::TextFileTooLong:
        return QStringLiteral("Testo troppo lungo: più di %1 caratteri (un a capo conta due).");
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
    case Text::HelpUsage: return QStringLiteral("Uso: %1 [opzioni]\n");
    case Text::HelpAbout:
        return QStringLiteral("Scrive un testo italiano in geroglifici su un papiro. Senza opzioni apre il "
                              "papiro.\n");
    case Text::HelpOptions: return QStringLiteral("\nOpzioni:\n");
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
    }
    return {};
}

} // namespace nerumbo
