// ESLint for the web edition's modules, its tools and its browser tests: the
// recommended rules, for modules in a browser (web/js) or in node (the rest).
// Formatting is Prettier's (.prettierrc.json), not ESLint's.
import js from '@eslint/js';
import globals from 'globals';

export default [
    { ignores: ['build*/**', 'node_modules/**', 'web/js/nerumbo-wasm.*'] },
    js.configs.recommended,
    {
        files: ['web/js/**/*.mjs', 'web/sw.js'],
        languageOptions: { globals: { ...globals.browser, ...globals.serviceworker } },
    },
    {
        files: ['web/tools/**/*.mjs', 'eslint.config.mjs'],
        languageOptions: { globals: { ...globals.node } },
    },
    {
        // Node, with callbacks that run in the page (page.evaluate).
        files: ['tests/web/**/*.mjs', 'bench/web/**/*.mjs'],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
    {
        rules: {
            'no-unused-vars': ['error', { argsIgnorePattern: '^_', caughtErrors: 'none', ignoreRestSiblings: true }],
        },
    },
];
