import { afterEach, describe, expect, it } from 'vitest';
import { FakeTransport } from '../test/fake_transport';
import { getBridge, mediaUrl, registerBridge, unregisterBridge } from './registry';

afterEach(unregisterBridge);

describe('bridge registration', () => {
  it('fails before registration and gives file paths back as they are', () => {
    expect(() => getBridge()).toThrow('Sistema non inizializzato');
    expect(mediaUrl('/a b.mp4')).toBe('/a b.mp4');
  });

  it('after registration gives the bridge and the shell media URLs', () => {
    registerBridge(new FakeTransport());
    expect(getBridge().ttsAvailable()).toBe(true);
    expect(mediaUrl('/a b.mp4')).toBe('file:///a%20b.mp4');
  });
});
