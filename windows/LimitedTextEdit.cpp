#include "LimitedTextEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include <limits>

namespace nerumbo {

namespace {

// The text is handed on with CR LF between lines, so a break costs two.
bool IsLineBreak(QChar ch)
{
    return ch == u'\n' || ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator;
}

qsizetype CountedLength(const QString& text)
{
    qsizetype length = text.size();
    for (const QChar ch : text) {
        if (IsLineBreak(ch))
            ++length;
    }
    return length;
}

// Text from other programs may carry CR LF or lone CR; the memo keeps one
// break for each.
QString WithPlainBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Whether the editor would insert the key's text (the same test as the
// editor's own: no plain Ctrl chords, printable or tab unless tab moves focus).
bool InsertsText(const QKeyEvent& event, bool tabChangesFocus)
{
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format)
        return true;
    const auto modifiers = event.modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    if (first == u'\t')
        return !tabChangesFocus;
    return first.isPrint() || first.category() == QChar::Other_PrivateUse || first.isHighSurrogate();
}

} // namespace

LimitedTextEdit::LimitedTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

int LimitedTextEdit::countedLength() const
{
    return static_cast<int>(CountedLength(toPlainText()));
}

qsizetype LimitedTextEdit::room() const
{
    if (m_maxLength <= 0)
        return std::numeric_limits<qsizetype>::max();
    const qsizetype kept = CountedLength(toPlainText()) - CountedLength(textCursor().selectedText());
    return m_maxLength - kept;
}

QString LimitedTextEdit::fitting(const QString& text) const
{
    qsizetype left = room();
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair
            = text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype cost = IsLineBreak(text[end]) ? 2 : units;
        if (cost > left)
            break;
        left -= cost;
        end += units;
    }
    return text.left(end);
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_maxLength > 0 && !isReadOnly()) {
        QString typed;
        if (event->matches(QKeySequence::InsertParagraphSeparator)
            || event->matches(QKeySequence::InsertLineSeparator))
            typed = QStringLiteral("\n");
        else if (InsertsText(*event, tabChangesFocus()))
            typed = event->text();
        if (!typed.isEmpty() && fitting(typed).size() < typed.size()) {
            // Taken but not typed: the dialog must not see Enter as a click
            // on its default button.
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_maxLength <= 0 || event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QString commit = WithPlainBreaks(event->commitString());
    const QString fitted = fitting(commit);
    if (fitted == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fitted, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
    event->setAccepted(cut.isAccepted());
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (m_maxLength <= 0 || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString fitted = fitting(WithPlainBreaks(source->text()));
    // Nothing fits: leave the selection as it is rather than just delete it.
    if (fitted.isEmpty())
        return;
    QMimeData cut;
    cut.setText(fitted);
    QPlainTextEdit::insertFromMimeData(&cut);
}

} // namespace nerumbo
