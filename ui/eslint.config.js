// Lint rules of the front end, and its layer order: a file imports only from its own layer and the
// layers before it (shared ← bridge ← queue ← services ← tools ← store ← views). A tool's engine
// lives in tools/<tool>/, its view and its record (index.ts) in views/<tool>/. Tests and test
// support may import from anywhere.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';

const LAYERS = ['shared', 'bridge', 'queue', 'services', 'tools', 'store', 'views'];

/** An import path that reaches into the folder `name` (relative imports name it as a segment). */
const folder = (name) => `(^|/)${name}(/|$)`;

function layerRule(layer) {
  const above = LAYERS.slice(LAYERS.indexOf(layer) + 1);
  const patterns = above.map((name) => ({
    regex: folder(name),
    message: `The ${layer} layer may not import from ${name}/ (layers: ${LAYERS.join(' ← ')}).`,
  }));
  patterns.push({ regex: '(^|/)(app|main)$', message: 'Only the page itself starts the interface.' });
  return { 'no-restricted-imports': ['error', { patterns }] };
}

function layerFiles(layer) {
  return { files: [`src/${layer}/**`] };
}

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    rules: {
      // A failure is rethrown as an Error whose message is the text shown to the user; the caught
      // value is that same text, so there is no further cause to keep.
      'preserve-caught-error': 'off',
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_' },
      ],
    },
  },
  ...LAYERS.map((layer) => ({ ...layerFiles(layer), rules: layerRule(layer) })),
  {
    files: ['**/*.test.ts', '**/*.test.tsx', 'src/test/**', 'src/integration/**'],
    rules: { 'no-restricted-imports': 'off' },
  },
);
