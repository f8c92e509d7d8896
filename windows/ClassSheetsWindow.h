#pragma once

#include "NameList.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace nerumbo {

/// "Schede per la classe": a list of names, typed, pasted or opened from a
/// file, made into printable sheets: saved as PDF or printed.
class ClassSheetsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ClassSheetsWindow(QWidget* parent = nullptr);

    void setNames(const QString& names);
    /// The list as it now reads; a problem in it is in Problem.
    const NameList& list() const { return m_list; }
    /// What the window says about the list: how many names, a problem, the characters left out.
    QString report() const;

    /// The names of a .txt or .csv file into the list; throws Error when it cannot be read.
    void openFile(const QString& fileName);
    /// Write the sheets as PDF; throws Error on failure.
    void saveTo(const QString& fileName);

public slots:
    void open();
    void save();
    void print();

private:
    void update();

    QPlainTextEdit* m_names;
    QComboBox* m_paper;
    QLabel* m_report;
    QPushButton* m_open;
    QPushButton* m_save;
    QPushButton* m_print;
    NameList m_list;
    NameListKind m_kind = NameListKind::Text;
    QString m_folder;
};

} // namespace nerumbo
