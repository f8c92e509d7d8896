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
    std::optional<Choice> execute();

public slots:
    void accept() override;

private:
    ImageFormat chosenFormat() const;
};

} // namespace nerumbo
