// The papyrus's commands, twice: the desktop's context menu `PopupMenu`
// (right click, a long press, the Menu key or Shift+F10 on the papyrus) and a
// row of visible buttons for screens that have no right click.

/** @typedef {import('./messages.mjs').MessageKey} MessageKey */

/**
 * The commands in the desktop menu's order, by the desktop's item names; a
 * '-' is one of its separator lines.
 * @type {({id: string, caption: MessageKey} | '-')[]}
 */
export const MenuItems = [
    { id: 'alfabeto1', caption: 'command.chart' },
    '-',
    { id: 'Traduci1', caption: 'command.translate' },
    '-',
    { id: 'PapiroON1', caption: 'command.papyrusOn' },
    { id: 'PapiroOFF1', caption: 'command.papyrusOff' },
    '-',
    { id: 'Stampa1', caption: 'command.print' },
    '-',
    { id: 'cambiaPapiro1', caption: 'command.changePapyrus' },
    '-',
    { id: 'salvaImmagine1', caption: 'command.saveImage' },
    { id: 'copia1', caption: 'command.copy' },
    { id: 'condividi1', caption: 'command.share' },
    '-',
    { id: 'cartiglio1', caption: 'command.cartouche' },
    { id: 'schedeClasse1', caption: 'command.sheets' },
];

/**
 * The menu's items and the row of buttons as markup, captions left to the
 * page's messages: the build writes them into the page, so they are laid out
 * with it rather than added by its script.
 */
export function commandMarkup() {
    let menu = '';
    let toolbar = '';
    let separator = 0;
    for (const item of MenuItems) {
        if (item === '-') {
            menu += `<div role="separator" id="N${++separator}"></div>`;
            continue;
        }
        menu += `<button type="button" id="${item.id}" role="menuitem" tabindex="-1" data-msg="${item.caption}"></button>`;
        toolbar += `<button type="button" data-command="${item.id}" data-msg="${item.caption}"></button>`;
    }
    // Where the row has no room for every command (a phone), this button
    // opens the same menu as a right click.
    toolbar +=
        '<button type="button" id="apriMenu" class="apri-menu" aria-haspopup="menu" aria-controls="PopupMenu" ' +
        'aria-expanded="false" data-msg="command.menu"></button>';
    return { menu, toolbar };
}

export class CommandMenu {
    /**
     * @param {object} parts
     * @param {HTMLElement} parts.menu       `PopupMenu`
     * @param {HTMLElement} parts.toolbar    the visible buttons
     * @param {HTMLElement} parts.owner      the papyrus, where the menu opens
     * @param {Record<string, () => void>} parts.handlers   by item name
     */
    constructor({ menu, toolbar, owner, handlers }) {
        this.menu = menu;
        this.owner = owner;
        this.handlers = handlers;
        /** @type {HTMLElement | null} where the focus goes back when the menu closes */
        this.opener = null;
        this.fromKeyboard = false;
        this.wire(toolbar);
        this.listen();
    }

    /**
     * The items and the buttons are in the page from the start (see
     * commandMarkup): here they only get their handlers.
     * @param {HTMLElement} toolbar
     */
    wire(toolbar) {
        this.menu.addEventListener('click', (event) => {
            const entry = /** @type {Element} */ (event.target).closest('[role="menuitem"]');
            if (entry) this.run(entry.id, true);
        });
        toolbar.addEventListener('click', (event) => {
            const button = /** @type {Element} */ (event.target).closest('[data-command]');
            if (button) this.run(button.getAttribute('data-command') ?? '', false);
        });
        this.menuButton = /** @type {HTMLButtonElement | null} */ (toolbar.querySelector('#apriMenu'));
        this.menuButton?.addEventListener('click', () => {
            const button = /** @type {HTMLButtonElement} */ (this.menuButton);
            if (this.isOpen) {
                this.close(true);
                return;
            }
            // Below the button, right-aligned to it where the window allows.
            const box = button.getBoundingClientRect();
            this.fromKeyboard = true;
            this.open(box.right, box.bottom + 2, button);
            const menuBox = this.menu.getBoundingClientRect();
            this.menu.style.left = `${Math.max(0, box.right - menuBox.width)}px`;
        });
    }

    get items() {
        return /** @type {HTMLButtonElement[]} */ ([...this.menu.querySelectorAll('[role="menuitem"]')]);
    }

    get isOpen() {
        return !this.menu.hidden;
    }

    /**
     * @param {string} id
     * @param {boolean} fromMenu
     */
    run(id, fromMenu) {
        if (fromMenu) this.close(true);
        // Called within the click: file choosers and the clipboard need it.
        this.handlers[id]?.();
    }

    /**
     * @param {number} clientX
     * @param {number} clientY
     * @param {HTMLElement} [opener]  where the focus goes back (default: what has it now)
     */
    open(clientX, clientY, opener) {
        const active = document.activeElement;
        this.opener =
            opener ??
            (active instanceof HTMLElement || active instanceof SVGElement
                ? /** @type {HTMLElement} */ (active)
                : this.owner);
        this.menu.hidden = false;
        this.menuButton?.setAttribute('aria-expanded', 'true');
        // Inside the window, as near the pointer as the menu's size allows.
        const box = this.menu.getBoundingClientRect();
        const left = Math.max(0, Math.min(clientX, window.innerWidth - box.width));
        const top = Math.max(0, Math.min(clientY, window.innerHeight - box.height));
        this.menu.style.left = `${left}px`;
        this.menu.style.top = `${top}px`;
        // The menu stays put: focusing it must not scroll the page, which closes it.
        if (this.fromKeyboard) this.items[0]?.focus({ preventScroll: true });
        else this.menu.focus({ preventScroll: true });
        this.fromKeyboard = false;
    }

    /** @param {boolean} restoreFocus */
    close(restoreFocus) {
        if (!this.isOpen) return;
        this.menu.hidden = true;
        this.menuButton?.setAttribute('aria-expanded', 'false');
        if (restoreFocus && this.opener?.isConnected) this.opener.focus();
        this.opener = null;
    }

    listen() {
        // Keys that open a context menu: the menu then starts on its first item.
        this.owner.addEventListener(
            'keydown',
            (event) => {
                if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) this.fromKeyboard = true;
            },
            true,
        );
        this.owner.addEventListener('contextmenu', (event) => {
            event.preventDefault();
            let { clientX, clientY } = event;
            const box = this.owner.getBoundingClientRect();
            const inside = clientX >= box.left && clientX <= box.right && clientY >= box.top && clientY <= box.bottom;
            if (this.fromKeyboard || !inside || (clientX === 0 && clientY === 0)) {
                // From the keyboard: beside what has the focus.
                const focused = document.activeElement;
                const at = (focused && this.owner.contains(focused) ? focused : this.owner).getBoundingClientRect();
                clientX = Math.max(at.left, box.left) + 8;
                clientY = Math.max(at.top, box.top) + 8;
                this.fromKeyboard = true;
            }
            this.open(clientX, clientY);
        });
        this.menu.addEventListener('keydown', (event) => {
            const items = this.items;
            const at = items.indexOf(/** @type {HTMLButtonElement} */ (document.activeElement));
            /** @type {number | undefined} */
            let next;
            switch (event.key) {
                case 'ArrowDown':
                    next = (at + 1) % items.length;
                    break;
                case 'ArrowUp':
                    next = at <= 0 ? items.length - 1 : at - 1;
                    break;
                case 'Home':
                    next = 0;
                    break;
                case 'End':
                    next = items.length - 1;
                    break;
                case 'Escape':
                    event.preventDefault();
                    this.close(true);
                    return;
                case 'Tab':
                    event.preventDefault();
                    this.close(true);
                    return;
                default:
                    return;
            }
            event.preventDefault();
            items[next]?.focus({ preventScroll: true });
        });
        // A press anywhere else closes the menu, as a click outside a menu does.
        document.addEventListener(
            'pointerdown',
            (event) => {
                const target = /** @type {Node} */ (event.target);
                // The menu button closes the menu itself, on its click.
                if (this.isOpen && !this.menu.contains(target) && !this.menuButton?.contains(target)) this.close(false);
            },
            true,
        );
        window.addEventListener('blur', () => this.close(false));
        window.addEventListener('resize', () => this.close(false));
        // The menu stays where it opened: when the page moves under it, it goes.
        window.addEventListener('scroll', () => this.close(false), { passive: true });
    }
}
