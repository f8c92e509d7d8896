#include "StandInFonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace nerumbo {

namespace {

// Register the first font file that exists; gives its family or an empty string.
QString AddFirstFont(const QStringList& files)
{
    for (const QString& file : files) {
        if (!QFile::exists(file))
            continue;
        const int id = QFontDatabase::addApplicationFont(file);
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                return families.first();
        }
    }
    return {};
}

} // namespace

void RegisterStandInFonts()
{
    const QStringList installed = QFontDatabase::families();

    if (!installed.contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive)) {
        // Wine's Tahoma is metric-compatible but lives outside fontconfig's path.
        const QString family = AddFirstFont({QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")});
        AddFirstFont({QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")});
        if (family.isEmpty())
            QFont::insertSubstitutions(
                QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        else if (family.compare(QStringLiteral("Tahoma"), Qt::CaseInsensitive) != 0)
            QFont::insertSubstitution(QStringLiteral("Tahoma"), family);
    }

    if (!installed.contains(QStringLiteral("Tempus Sans ITC"), Qt::CaseInsensitive)) {
        QString family;
        if (installed.contains(QStringLiteral("Rufscript"), Qt::CaseInsensitive))
            family = QStringLiteral("Rufscript");
        else
            family = AddFirstFont({QStringLiteral("/usr/share/fonts/truetype/rufscript/Rufscript010.ttf")});
        if (!family.isEmpty())
            QFont::insertSubstitution(QStringLiteral("Tempus Sans ITC"), family);
        QFont::insertSubstitution(QStringLiteral("Tempus Sans ITC"), QStringLiteral("Tahoma"));
    }
}

} // namespace nerumbo
