// Lint rules of the front end, and its layer order: a file imports only from its own layer and the
// layers before it (shared ← bridge ← queue ← services ← tools ← store ← views). A tool's folder
// holds two layers: its engine files are the tools layer; its view/ folder and its record
// (index.ts) are the views layer. Tests and test support may import from anywhere.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';

const LAYERS = ['shared', 'bridge', 'queue', 'services', 'tools', 'store', 'views'];

const TOOL_RECORDS = 'src/tools/*/index.ts';
const TOOL_VIEWS = 'src/tools/*/view/**';

/** An import path that reaches into the folder `name` (relative imports name it as a segment). */
const folder = (name) => `(^|/)${name}(/|$)`;

const VIEW_MESSAGE = "A tool's view and its record (index.ts) belong to the views layer.";

// A tool's view or record, as seen from below the views: "view/..." inside a tool folder, or a
// tool folder itself ("../../tools/merge").
const TOOL_VIEW_PATTERNS = [
  { regex: folder('view'), message: VIEW_MESSAGE },
  { regex: '(^|/)tools/[^/]+(/index)?$', message: VIEW_MESSAGE },
];

// Seen from a file directly in a tool folder, "." and "../merge" are tool folders too.
const TOOL_FOLDER_PATTERNS = [
  { regex: '^\\.(/index)?$', message: VIEW_MESSAGE },
  { regex: '^\\.\\./[^./][^/]*(/index)?$', message: VIEW_MESSAGE },
];

function layerRule(layer, extra = []) {
  const above = LAYERS.slice(LAYERS.indexOf(layer) + 1);
  const patterns = above.map((name) => ({
    regex: folder(name),
    message: `The ${layer} layer may not import from ${name}/ (layers: ${LAYERS.join(' ← ')}).`,
  }));
  if (LAYERS.indexOf(layer) < LAYERS.indexOf('views')) patterns.push(...TOOL_VIEW_PATTERNS);
  patterns.push(...extra);
  patterns.push({ regex: '(^|/)(app|main)$', message: 'Only the page itself starts the interface.' });
  return { 'no-restricted-imports': ['error', { patterns }] };
}

function layerFiles(layer) {
  if (layer === 'tools') return { files: ['src/tools/**'], ignores: [TOOL_RECORDS, TOOL_VIEWS] };
  if (layer === 'views') return { files: ['src/views/**', TOOL_RECORDS, TOOL_VIEWS] };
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
    files: ['src/tools/*/*.ts', 'src/tools/*/*.tsx'],
    ignores: [TOOL_RECORDS],
    rules: layerRule('tools', TOOL_FOLDER_PATTERNS),
  },
  {
    files: ['**/*.test.ts', '**/*.test.tsx', 'src/test/**', 'src/integration/**'],
    rules: { 'no-restricted-imports': 'off' },
  },
);
