// @vitest-environment node
// The lint rules that keep the layer order, tried on one import at a time.
import { ESLint } from 'eslint';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const ui = fileURLToPath(new URL('..', import.meta.url));
const eslint = new ESLint({ cwd: ui });

async function refused(file: string, from: string): Promise<boolean> {
  const [result] = await eslint.lintText(`import { x } from '${from}';\nexport const y = x;\n`, {
    filePath: `${ui}${file}`,
  });
  return result.messages.some((message) => message.ruleId === 'no-restricted-imports');
}

describe('layer rules', () => {
  it.each([
    ['src/shared/a.ts', '../bridge/errors', true],
    ['src/services/a.ts', '../queue/job_queue', false],
    ['src/services/a.ts', '../tools/convert/encoders', true],
    ['src/services/presets/a.ts', '../kinds', false],
    ['src/tools/convert/a.ts', '../../services/kinds', false],
    ['src/tools/convert/a.ts', '../naming/output_naming', false],
    ['src/tools/convert/a.ts', '../../store/state', true],
    ['src/tools/convert/a.ts', '../../views/convert/ConvertView', true],
    ['src/store/a.ts', '../tools/convert/encoders', false],
    ['src/store/a.ts', '../views/merge', true],
    ['src/store/a.ts', '../views/app_context', true],
    ['src/views/convert/A.tsx', '../../store/state', false],
    ['src/views/convert/index.ts', '../../tools/convert/conversion_engines', false],
    ['src/views/a.ts', '../app', true],
    ['src/store/a.test.ts', '../views/app_context', false],
  ])('%s importing %s is refused: %s', async (file, from, expected) => {
    expect(await refused(file, from)).toBe(expected);
  });
});
