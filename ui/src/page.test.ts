import { readdirSync, readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

const read = (name: string) => readFileSync(new URL(name, import.meta.url), 'utf8');

describe('the page', () => {
  it('holds the language, the encoding, the title, the root element and the script, nothing else', () => {
    const page = new DOMParser().parseFromString(read('../index.html'), 'text/html');
    expect(page.documentElement.lang).toBe('it');
    expect([...page.head.children].map((element) => element.outerHTML)).toEqual([
      '<meta charset="UTF-8">',
      '<title>Morfanto</title>',
    ]);
    expect([...page.body.children].map((element) => element.outerHTML)).toEqual([
      '<div id="root"></div>',
      '<script type="module" src="/src/main.tsx"></script>',
    ]);
  });
});

describe('the style sheet', () => {
  /** The declarations of the rule whose selector is exactly the given one. */
  function declarations(selector: string): Record<string, string> {
    const rule = [...read('styles.css').matchAll(/([^{}]+)\{([^}]*)\}/g)].find(
      (match) => match[1].trim() === selector,
    );
    if (!rule) return {};
    return Object.fromEntries(
      rule[2]
        .split(';')
        .map((part) => part.split(':').map((side) => side.trim()))
        .filter((pair) => pair.length === 2 && pair[0] !== ''),
    );
  }

  it('gives a primary button a semi-bold text', () => {
    expect(declarations('.btn.primary')).toMatchObject({ 'font-weight': '600' });
  });

  it('runs no endless animation: it would keep the window repainting while work runs', () => {
    const sheets = readdirSync(import.meta.dirname, { recursive: true, encoding: 'utf8' })
      .filter((name) => name.endsWith('.css'));
    expect(sheets).toContain('styles.css');
    for (const name of sheets) expect(read(name), name).not.toMatch(/\binfinite\b/);
    expect(declarations('.dot')).toMatchObject({ width: '7px', height: '7px', background: 'var(--accent)' });
  });

  it('draws a job label bold on one line, cut with an ellipsis', () => {
    expect(declarations('.tj-label')).toMatchObject({
      'font-weight': '700',
      'white-space': 'nowrap',
      overflow: 'hidden',
      'text-overflow': 'ellipsis',
    });
  });
});
