#pragma once

// The shared table of texts (tests/fixtures/texts.json), read by the core's
// test and by the tool that shows the browser tests what the desktop's core
// makes of the same texts.

#include "CoreText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

#include <string>

namespace fixture {

struct Text {
    QString name;
    QString text;
    QJsonObject row; ///< the row as written, with its expectations
};

inline std::u16string Units(const QString& text)
{
    return std::u16string(nerumbo::CoreText(text));
}

/// The text window's sample as the window hands it on: lines ended by CR LF.
inline QString Sample(const QString& uiFile)
{
    QFile file(uiFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QString property;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"property")
            property = xml.attributes().value(QLatin1StringView("name")).toString();
        else if (xml.name() == u"string" && property == u"plainText")
            return xml.readElementText().replace(u'\n', QStringLiteral("\r\n"));
    }
    return {};
}

struct Table {
    int backgroundHeight = 0;
    QList<Text> texts;
};

/// Reads the table; an empty table when the file is missing or malformed.
inline Table Load(const QString& path, const QString& uiFile)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    Table table;
    table.backgroundHeight = root.value(u"backgroundHeight").toInt();
    for (const QJsonValue value : root.value(u"texts").toArray()) {
        const QJsonObject row = value.toObject();
        QString text = row.value(u"text").toString();
        if (row.contains(u"repeat"))
            text = row.value(u"repeat").toString().repeated(row.value(u"times").toInt())
                + row.value(u"tail").toString();
        else if (row.value(u"sample").toBool())
            text = Sample(uiFile);
        table.texts.append({row.value(u"name").toString(), text, row});
    }
    return table;
}

} // namespace fixture
