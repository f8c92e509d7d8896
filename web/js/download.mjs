// Saving on the web: the browser's download of a file made in the page.

/**
 * Hands a file to the browser to save, under the given name.
 * @param {Blob} blob
 * @param {string} fileName
 */
export function download(blob, fileName) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    // The browser has taken its copy once the click is handled.
    setTimeout(() => URL.revokeObjectURL(url), 10_000);
}
