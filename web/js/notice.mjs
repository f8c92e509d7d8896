// How the page speaks to the user: an error report that waits for OK, like
// the desktop's message box, and passing notices in a status line.

/** How long a passing notice stays, in ms. */
const NoticeTime = 5000;

export class Notices {
    /**
     * @param {object} parts
     * @param {HTMLDialogElement} parts.errorDialog  `ErrorReport`
     * @param {HTMLElement} parts.status            the status line
     */
    constructor({ errorDialog, status }) {
        this.errorDialog = errorDialog;
        this.errorText = /** @type {HTMLElement} */ (errorDialog.querySelector('.messaggio'));
        this.status = status;
        this.statusText = /** @type {HTMLElement} */ (status.querySelector('.messaggio'));
        this.closer = /** @type {HTMLElement} */ (status.querySelector('.chiudi'));
        /** @type {number | undefined} */
        this.timer = undefined;
        status.querySelector('.chiudi')?.addEventListener('click', () => this.clear());
        this.report = this.report.bind(this);
        this.notify = this.notify.bind(this);
    }

    /**
     * An error the user must acknowledge. Messages carry file names: they
     * are set as text, never as markup.
     * @param {string} message
     */
    report(message) {
        this.errorText.textContent = message;
        if (!this.errorDialog.open) this.errorDialog.showModal();
    }

    /** @param {string} message */
    notify(message) {
        clearTimeout(this.timer);
        this.statusText.textContent = message;
        // Never hidden outright: a live region must stay rendered to be read out.
        this.status.classList.add('visibile');
        this.closer.hidden = false;
        this.timer = window.setTimeout(() => this.clear(), NoticeTime);
    }

    clear() {
        clearTimeout(this.timer);
        this.status.classList.remove('visibile');
        this.closer.hidden = true;
        this.statusText.textContent = '';
    }
}
