import { describe, expect, it } from 'vitest';
import { readSettings } from './app_settings';

describe('readSettings', () => {
  it.each([
    [{ concurrency: 4 }, { concurrency: 4 }],
    [{ concurrency: 2.4 }, { concurrency: 2 }],
    [{ concurrency: '4' }, {}],
    [{ concurrency: null }, {}],
    [{ outputDir: null, lutSample: '/s.jpg' }, { outputDir: null, lutSample: '/s.jpg' }],
    [{ outputDir: 5 }, {}],
    [{ favorites: ['mp3', 'flac'] }, { favorites: ['mp3', 'flac'] }],
    [{ favorites: 'mp3' }, {}],
    [{ autoStart: true, newPreset: 'auto' }, { autoStart: true, newPreset: 'auto' }],
    [{ view: 'settings', items: [] }, {}],
    [[], {}],
    ['x', {}],
    [null, {}],
  ])('%j gives %j', (content, patch) => {
    expect(readSettings(content)).toEqual(patch);
  });
});
