import { describe, expect, it } from 'vitest';
import { dragEvent, shellTransport } from './shell_transport';

describe('shell transport adapter', () => {
  it.each([
    [{ type: 'enter', paths: ['/a b.mp4'], position: { x: 800, y: 600 } }, { type: 'enter', paths: ['/a b.mp4'], x: 800, y: 600 }],
    [{ type: 'over', position: { x: 10, y: 20 } }, { type: 'over', x: 10, y: 20 }],
    [{ type: 'drop', paths: ['/a', '/b'], position: { x: 1, y: 2 } }, { type: 'drop', paths: ['/a', '/b'], x: 1, y: 2 }],
    [{ type: 'leave' }, { type: 'leave' }],
  ] as const)('turns the shell drag event %j into %j', (event, expected) => {
    expect(dragEvent(event as Parameters<typeof dragEvent>[0])).toEqual(expected);
  });

  it('outside the application window refuses commands and gives paths as media URLs', async () => {
    const transport = shellTransport();
    await expect(transport.invoke('data_dir')).rejects.toThrow('Sistema non inizializzato');
    expect(transport.mediaUrl('/a b.mp4')).toBe('/a b.mp4');
  });
});
