// The slideshow engine's own guard on the seconds per image: a value from outside the view's
// field is refused before anything runs, unless the images are fitted to music of known length.
import { describe, expect, it } from 'vitest';
import { createSystemBridge } from '../../bridge/system_bridge';
import { FakeTransport } from '../../test/fake_transport';
import { makeSlideshow, type SlideshowOptions } from './make_slideshow';

const context = { signal: new AbortController().signal, onProgress: () => undefined };

function options(patch: Partial<SlideshowOptions>): SlideshowOptions {
  return {
    images: ['/p/a.jpg', '/p/b.jpg'], audio: null, secondsPerImage: 4, fitToAudio: false,
    width: 1920, height: 1080, fade: 0, output: '/p/Slideshow.mp4', ...patch,
  };
}

/** A core whose music lasts `seconds` (none: unknown) and whose every other command is recorded. */
function core(seconds?: string) {
  return new FakeTransport()
    .on('fs_size', () => 1000)
    .on('ffprobe', () => JSON.stringify({ streams: [{ index: 0, codec_type: 'audio', codec_name: 'mp3' }], format: { duration: seconds } }))
    .on('fs_exists', () => false)
    .on('fs_mkdirp', () => null)
    .on('ffmpeg_run', () => null);
}

describe('makeSlideshow seconds per image', () => {
  it.each<[Partial<SlideshowOptions>, string | undefined, string | null]>([
    [{ secondsPerImage: 0 }, undefined, '"Secondi per immagine" deve essere tra 0.5 e 3600, non 0'],
    [{ secondsPerImage: -5 }, undefined, '"Secondi per immagine" deve essere tra 0.5 e 3600, non -5'],
    [{ secondsPerImage: Number.NaN }, undefined, '"Secondi per immagine": il valore non è un numero'],
    [{ secondsPerImage: 0, audio: '/m/a.mp3', fitToAudio: true }, '30', null],
    [{ secondsPerImage: 0, audio: '/m/a.mp3', fitToAudio: true }, undefined, '"Secondi per immagine" deve essere tra 0.5 e 3600, non 0'],
    [{ secondsPerImage: 0.5 }, undefined, null],
  ])('%j with music of %s s', async (patch, music, text) => {
    const transport = core(music);
    const run = makeSlideshow(createSystemBridge(transport), options(patch), context);
    if (text === null) {
      await run;
      expect(transport.callsOf('ffmpeg_run')).toHaveLength(1);
    } else {
      await expect(run).rejects.toThrow(text);
      expect(transport.callsOf('ffmpeg_run')).toEqual([]);
      expect(transport.callsOf('fs_mkdirp')).toEqual([]);
    }
  });
});
