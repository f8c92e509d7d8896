// The text box `Testo`: the core's length rule (typing stops at the limit, a
// paste is cut to what fits, a line break counting as two) and a live count.

import { t } from './messages.mjs';

/** @typedef {import('./core.mjs').Core} Core */

/** Input types that insert text the page can see before it lands. */
const Insertions = new Set([
    'insertText',
    'insertReplacementText',
    'insertFromPaste',
    'insertFromPasteAsQuotation',
    'insertFromDrop',
    'insertFromYank',
    'insertLineBreak',
    'insertParagraph',
]);

/**
 * The text an input event is about to insert.
 * @param {InputEvent} event
 */
function insertedText(event) {
    if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') return '\n';
    if (event.data !== null) return event.data;
    return event.dataTransfer?.getData('text/plain') ?? '';
}

export class TextBox {
    /**
     * @param {object} parts
     * @param {Core} parts.core
     * @param {HTMLTextAreaElement} parts.field   `Testo`
     * @param {HTMLElement} parts.count
     * @param {HTMLElement} parts.status   says when the limit holds typing back
     * @param {(text: string) => void} parts.onEdit   after every change of the text
     */
    constructor({ core, field, count, status, onEdit }) {
        this.core = core;
        this.field = field;
        this.count = count;
        this.status = status;
        this.onEdit = onEdit;
        this.accepted = field.value;
        field.addEventListener('beforeinput', (event) => this.beforeInput(event));
        field.addEventListener('input', () => this.afterInput());
        this.showCount();
    }

    get value() {
        return this.field.value;
    }

    /**
     * Replaces the whole text, as a link does; the caller has checked its length.
     * @param {string} text
     */
    set value(text) {
        this.field.value = text;
        this.accepted = this.field.value;
        this.showCount();
    }

    /** @param {InputEvent} event */
    beforeInput(event) {
        // The text as it stands before this edit, whoever set it last.
        this.accepted = this.field.value;
        if (!Insertions.has(event.inputType)) return;
        const field = this.field;
        const insertion = insertedText(event);
        // What stays of the text once the selection is replaced.
        const start = field.selectionStart;
        const end = event.inputType === 'insertFromDrop' ? start : field.selectionEnd;
        const kept = field.value.slice(0, start) + field.value.slice(end);
        const fitting = this.core.fitInsertion(kept, insertion);
        if (fitting === insertion) return;
        event.preventDefault();
        if (fitting === '' || event.inputType === 'insertFromDrop') {
            this.showCount(true);
            return;
        }
        // The part that fits goes in as an edit of its own, so undo still works.
        field.focus();
        if (!document.execCommand('insertText', false, fitting)) {
            field.setRangeText(fitting, start, field.selectionEnd, 'end');
            field.dispatchEvent(new Event('input', { bubbles: true }));
        }
        this.showCount(true);
    }

    afterInput() {
        const field = this.field;
        const limit = this.core.maxTextLength;
        const length = this.core.countedLength(field.value);
        // Whatever slipped past the check before it (an input method, a drop
        // from another page) must not make the text longer beyond the limit.
        if (length > limit && length > this.core.countedLength(this.accepted)) {
            const caret = Math.max(0, field.selectionStart - (field.value.length - this.accepted.length));
            field.value = this.accepted;
            field.setSelectionRange(caret, caret);
            this.showCount(true);
            return;
        }
        this.accepted = field.value;
        this.showCount();
        this.onEdit(field.value);
    }

    /** @param {boolean} [heldBack]  an insertion was just cut or refused */
    showCount(heldBack = false) {
        const limit = this.core.maxTextLength;
        const length = this.core.countedLength(this.field.value);
        this.count.textContent = t('text.count', length, limit);
        // The sample the page starts with is longer than the limit, as on the
        // desktop: untouched, it is a plain fact and an invitation, not an error.
        const sample = length > limit && this.field.value === this.field.defaultValue;
        this.count.classList.toggle('pieno', length >= limit && !sample);
        this.status.classList.toggle('invito', sample);
        let note = '';
        if (sample) note = t('text.sample', length, limit);
        else if (length > limit) note = t('text.over', length - limit, limit);
        else if (heldBack || length === limit) note = t('text.full', limit);
        this.status.textContent = note;
    }
}
