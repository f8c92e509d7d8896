#include "LimitedTextEdit.h"

#include "CoreText.h"
#include "TextRules.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include <string_view>

namespace nerumbo {

namespace {

qsizetype Counted(const QString& text)
{
    return static_cast<qsizetype>(CountedLength(CoreText(text)));
}

// Text from other programs may carry CR LF, lone CR or the Unicode
// separators; the memo keeps one paragraph break for each.
QString WithPlainBreaks(const QString& text)
{
    return FromCoreText(WithLineEnds(CoreText(text), u"\n"));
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

void LimitedTextEdit::setMaxLength(int length)
{
    if (length == m_maxLength)
        return;
    m_maxLength = length;
    emit maxLengthChanged(length);
}

int LimitedTextEdit::countedLength() const
{
    return static_cast<int>(Counted(toPlainText()));
}

qsizetype LimitedTextEdit::kept() const
{
    return Counted(toPlainText()) - Counted(textCursor().selectedText());
}

QString LimitedTextEdit::fitting(const QString& text) const
{
    if (m_maxLength <= 0)
        return text;
    return text.left(static_cast<qsizetype>(FittingLength(CoreText(text), kept(), m_maxLength)));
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
