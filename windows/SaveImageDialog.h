#pragma once

#include "PapyrusExport.h"

#include <QFileDialog>
#include <QString>

#include <optional>

namespace nerumbo {

/// The save-picture dialog `SalvaImmagine`: a file name and one of the
/// types PNG, SVG and PDF. The extension typed decides the format when it is
/// one of those; otherwise the chosen type does, and its extension is added
/// before Qt asks whether to replace an existing file.
class SaveImageDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit SaveImageDialog(QWidget* parent = nullptr);

    /// The types as the list shows them, PNG first.
    static QStringList FileTypes();

    struct Choice {
        QString fileName;
        ImageFormat format;
    };
    /// Run modally; the file and format chosen, or nothing when the user cancels.
    /// Opens in folder(), on the name and type chosen last (at first papiro.png).
    std::optional<Choice> execute();
    /// The papyrus was written to `fileName`: the next save starts in its folder.
    void saved(const QString& fileName);
    /// Where the next save starts: the folder of the last one that worked, at
    /// first the user's pictures (or home).
    QString folder() const;

public slots:
    void accept() override;

private:
    ImageFormat chosenFormat() const;

    QString m_folder;
    QString m_name = QStringLiteral("papiro.png");
    ImageFormat m_format = ImageFormat::Png;
};

} // namespace nerumbo
