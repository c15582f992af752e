import { Buffer } from 'node:buffer';
import { describe, expect, it } from 'vitest';
import { base64ToBytes, bytesToBase64, bytesToDataUrl, toBytes } from './base64';

describe('Base64', () => {
  it('encodes data larger than one slice like a reference encoder', () => {
    const bytes = new Uint8Array(100_003);
    for (let i = 0; i < bytes.length; i += 1) bytes[i] = (i * 7919) % 256;
    const text = bytesToBase64(bytes);
    expect(text).toBe(Buffer.from(bytes).toString('base64'));
    expect(base64ToBytes(text)).toEqual(bytes);
  });

  it.each([
    [[], ''],
    [[0xff], '/w=='],
    [[0xfb, 0xff], '+/8='],
  ])('%j is %j', (bytes, text) => {
    expect(bytesToBase64(Uint8Array.from(bytes))).toBe(text);
  });

  it('makes data URLs', () => {
    expect(bytesToDataUrl(Uint8Array.from([1, 2, 3]), 'image/jpeg')).toBe(
      'data:image/jpeg;base64,AQID',
    );
  });
});

describe('toBytes', () => {
  it('takes byte arrays, buffers, views and number lists', () => {
    const expected = Uint8Array.from([1, 2, 255]);
    expect(toBytes(Uint8Array.from([1, 2, 255]))).toEqual(expected);
    expect(toBytes(Uint8Array.from([1, 2, 255]).buffer)).toEqual(expected);
    expect(toBytes(new DataView(Uint8Array.from([9, 1, 2, 255]).buffer, 1))).toEqual(expected);
    expect(toBytes([1, 2, 255])).toEqual(expected);
  });

  it('refuses other values', () => {
    expect(() => toBytes('AQID')).toThrow();
  });
});
