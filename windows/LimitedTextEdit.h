#pragma once

#include <QPlainTextEdit>

namespace nerumbo {

/// A plain-text memo that takes at most `maxLength` characters from the user,
/// counting each line break as two (carriage return and line feed), as the
/// text is handed on. Typing that does not fit is refused; pasted, dropped or
/// composed text is cut to what fits. Text set by the program is not limited,
/// so a longer text can be shown and then only shortened by the user.
class LimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY maxLengthChanged)
public:
    explicit LimitedTextEdit(QWidget* parent = nullptr);

    /// 0 means no limit.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);

    /// The length of the whole text with line breaks counted as two.
    int countedLength() const;

signals:
    void maxLengthChanged(int length);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    /// The counted length of the text that stays when the selection is replaced.
    qsizetype kept() const;
    /// The longest head of `text` that fits in the room left; a line break is
    /// never split and neither is a surrogate pair.
    QString fitting(const QString& text) const;

    int m_maxLength = 0;
};

} // namespace nerumbo
