// Zooming and panning the papyrus. The papyrus sits in a scrolling box: at
// zoom 1 it fits the box (the style sheet works that out from the box's size,
// before any script), beyond it the box scrolls, so a finger or the scroll
// bars pan it. A pinch, a double tap (a double click with a mouse) and the
// visible − / + / "Adatta" buttons change the zoom, keeping the point under
// the fingers (or the box's centre) where it is. A single tap is handed on:
// on a phone it shows a cell's letter.

/** The largest zoom, in CSS pixels per papyrus pixel: a glyph 100 CSS pixels wide. */
const MostScale = 2.5;
/** What a step of the buttons multiplies the zoom by. */
const Step = 1.5;
/** A tap moves less than this, in CSS pixels, and lasts less than TapTime ms. */
const TapSlop = 12;
const TapTime = 500;
/** Two taps this close in time (ms) and place (CSS pixels) are a double tap. */
const DoubleTapTime = 320;
const DoubleTapSlop = 30;

export class Zoom {
    /**
     * @param {object} parts
     * @param {HTMLElement} parts.view       the box holding the papyrus and its controls (carries --zoom)
     * @param {HTMLElement} parts.scroller   the scrolling box
     * @param {HTMLElement} parts.papyrus    `Papiro`
     * @param {HTMLElement} parts.controls   the buttons (data-zoom="in" | "out" | "fit") and the shown value
     * @param {number} parts.width           the papyrus's own width in its pixels
     * @param {(zoomed: boolean) => void} parts.onZoom   after each change
     * @param {(clientX: number, clientY: number) => void} parts.onTap   a single tap (touch or pen)
     */
    constructor({ view, scroller, papyrus, controls, width, onZoom, onTap }) {
        this.view = view;
        this.scroller = scroller;
        this.papyrus = papyrus;
        this.width = width;
        this.onZoom = onZoom;
        this.onTap = onTap;
        /** Zoom against the papyrus's fitted size. */
        this.zoom = 1;
        this.value = /** @type {HTMLOutputElement | null} */ (controls.querySelector('output'));
        controls.addEventListener('click', (event) => {
            const button = /** @type {Element} */ (event.target).closest('[data-zoom]');
            const kind = button?.getAttribute('data-zoom');
            if (kind === 'in') this.zoomAtCentre(this.zoom * Step);
            else if (kind === 'out') this.zoomAtCentre(this.zoom / Step);
            else if (kind === 'fit') this.zoomAtCentre(1);
        });
        this.listen();
        // The fitted size changes with the window: the value shown follows.
        new ResizeObserver(() => this.showValue()).observe(scroller);
    }

    /** CSS pixels per papyrus pixel at zoom 1. */
    get fitScale() {
        return this.papyrus.getBoundingClientRect().width / this.zoom / this.width;
    }

    /** The largest zoom against the fitted size; never below 1. */
    get mostZoom() {
        const fit = this.fitScale;
        return fit > 0 ? Math.max(1, MostScale / fit) : 1;
    }

    showValue() {
        if (this.value) this.value.textContent = `${Math.round(this.fitScale * this.zoom * 100)}%`;
        for (const button of this.view.querySelectorAll('[data-zoom]')) {
            const kind = button.getAttribute('data-zoom');
            /** @type {HTMLButtonElement} */ (button).disabled =
                (kind === 'in' && this.zoom >= this.mostZoom - 1e-6) || (kind !== 'in' && this.zoom <= 1 + 1e-6);
        }
    }

    /** @param {number} zoom */
    zoomAtCentre(zoom) {
        const box = this.scroller.getBoundingClientRect();
        this.zoomAt(zoom, box.left + box.width / 2, box.top + box.height / 2);
    }

    /**
     * Sets the zoom, keeping the papyrus's point under (clientX, clientY) there.
     * @param {number} zoom
     * @param {number} clientX
     * @param {number} clientY
     */
    zoomAt(zoom, clientX, clientY) {
        zoom = Math.min(Math.max(zoom, 1), this.mostZoom);
        if (Math.abs(zoom - this.zoom) < 1e-4) return;
        const before = this.papyrus.getBoundingClientRect();
        const u = (clientX - before.left) / before.width;
        const v = (clientY - before.top) / before.height;
        this.zoom = zoom;
        this.view.style.setProperty('--zoom', String(zoom));
        this.view.classList.toggle('ingrandita', zoom > 1);
        const after = this.papyrus.getBoundingClientRect();
        this.scroller.scrollLeft += after.left + u * after.width - clientX;
        this.scroller.scrollTop += after.top + v * after.height - clientY;
        this.showValue();
        this.onZoom(zoom > 1);
    }

    /**
     * A double tap: to the papyrus's own size (glyphs 40 CSS pixels wide)
     * or, when already zoomed, back to the fitted size.
     * @param {number} clientX
     * @param {number} clientY
     */
    toggleAt(clientX, clientY) {
        const natural = Math.max(1, 1 / this.fitScale);
        this.zoomAt(this.zoom > 1 ? 1 : natural > 1.2 ? natural : Step * Step, clientX, clientY);
    }

    listen() {
        const scroller = this.scroller;
        /** @type {{x: number, y: number, time: number, id: number} | null} */
        let tap = null;
        /** @type {{x: number, y: number, time: number} | null} */
        let lastTap = null;
        /** When a double tap last zoomed: the browser follows it with a double click. */
        let tapToggled = -Infinity;
        // Two fingers pinch. Touch events rather than pointer events: once the
        // browser pans with one finger, it cancels that finger's pointer.
        /** @type {{distance: number, zoom: number} | null} */
        let pinch = null;
        /** @param {TouchList} touches */
        const spread = (touches) => {
            const [a, b] = [touches[0], touches[1]];
            return {
                distance: Math.hypot(a.clientX - b.clientX, a.clientY - b.clientY),
                x: (a.clientX + b.clientX) / 2,
                y: (a.clientY + b.clientY) / 2,
            };
        };
        scroller.addEventListener(
            'touchstart',
            (event) => {
                if (event.touches.length !== 2) return;
                event.preventDefault();
                pinch = { distance: Math.max(1, spread(event.touches).distance), zoom: this.zoom };
                tap = null;
            },
            { passive: false },
        );
        scroller.addEventListener(
            'touchmove',
            (event) => {
                if (!pinch || event.touches.length !== 2) return;
                event.preventDefault();
                const now = spread(event.touches);
                this.zoomAt((pinch.zoom * now.distance) / pinch.distance, now.x, now.y);
            },
            { passive: false },
        );
        const endPinch = (/** @type {TouchEvent} */ event) => {
            if (event.touches.length < 2) pinch = null;
        };
        scroller.addEventListener('touchend', endPinch);
        scroller.addEventListener('touchcancel', endPinch);

        // Taps, single and double, by touch or pen; a mouse has hover and double clicks.
        scroller.addEventListener('pointerdown', (event) => {
            if (event.pointerType === 'mouse' || !event.isPrimary) {
                tap = null;
                return;
            }
            tap = { x: event.clientX, y: event.clientY, time: event.timeStamp, id: event.pointerId };
        });
        scroller.addEventListener('pointercancel', () => {
            tap = null;
        });
        scroller.addEventListener('pointerup', (event) => {
            const down = tap;
            tap = null;
            if (!down || down.id !== event.pointerId || pinch) return;
            if (
                Math.hypot(event.clientX - down.x, event.clientY - down.y) > TapSlop ||
                event.timeStamp - down.time > TapTime
            )
                return;
            const previous = lastTap;
            lastTap = { x: event.clientX, y: event.clientY, time: event.timeStamp };
            if (
                previous &&
                event.timeStamp - previous.time < DoubleTapTime &&
                Math.hypot(event.clientX - previous.x, event.clientY - previous.y) < DoubleTapSlop
            ) {
                lastTap = null;
                tapToggled = event.timeStamp;
                this.toggleAt(event.clientX, event.clientY);
                return;
            }
            this.onTap(event.clientX, event.clientY);
        });
        scroller.addEventListener('dblclick', (event) => {
            event.preventDefault();
            if (event.timeStamp - tapToggled > 1000) this.toggleAt(event.clientX, event.clientY);
        });
    }
}
