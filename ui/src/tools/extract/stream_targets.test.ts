// The container, arguments and name each stream is saved with.
import { describe, expect, it } from 'vitest';
import type { StreamInfo } from '../../services/media_info';
import { streamFileName } from './stream_names';
import { extractionArgs, streamTarget, streamWord } from './stream_targets';

const COPY = ['-c', 'copy'];

describe('stream targets', () => {
  it.each([
    ['audio', 'pcm_s24le', false, 'wav', COPY, 'audio'],
    ['audio', 'alac', false, 'm4a', COPY, 'audio'],
    ['audio', 'eac3', false, 'eac3', COPY, 'audio'],
    ['audio', 'vorbis', false, 'ogg', COPY, 'audio'],
    ['audio', 'wmav2', false, 'wma', COPY, 'audio'],
    ['audio', 'truehd', false, 'mka', COPY, 'audio'],
    ['subtitle', 'ssa', false, 'ass', COPY, 'sottotitoli'],
    ['subtitle', 'mov_text', false, 'srt', ['-c:s', 'srt'], 'sottotitoli'],
    ['subtitle', 'hdmv_pgs_subtitle', false, 'sup', COPY, 'sottotitoli'],
    ['subtitle', 'dvd_subtitle', false, 'mks', COPY, 'sottotitoli'],
    ['video', 'png', true, 'png', COPY, 'copertina'],
    ['video', 'mjpeg', true, 'jpg', COPY, 'copertina'],
    ['video', 'mjpeg', false, 'mkv', COPY, 'video'],
    ['video', 'png', false, 'mkv', COPY, 'video'],
    ['video', 'hevc', false, 'mp4', ['-c', 'copy', '-tag:v', 'hvc1'], 'video'],
    ['video', 'vp9', false, 'webm', COPY, 'video'],
    ['video', 'prores', false, 'mov', COPY, 'video'],
    ['video', 'mpeg2video', false, 'mkv', COPY, 'video'],
    ['data', 'bin_data', false, 'mkv', COPY, 'video'],
  ])('%s %s (cover %s) goes to .%s', (type, codec, isCover, extension, codecArgs, word) => {
    const stream: StreamInfo = { index: 0, type, codec, isCover };
    expect(streamTarget(stream)).toEqual({ extension, codecArgs });
    expect(streamWord(stream)).toBe(word);
  });

  it('copies a stream into its file, a cover as one frame, and dumps an attachment as it is', () => {
    const video: StreamInfo = { index: 1, type: 'video', codec: 'mjpeg', isCover: false };
    expect(extractionArgs('/in.mkv', video, '/out/v.mkv')).toEqual(['-i', '/in.mkv', '-map', '0:1', ...COPY, '/out/v.mkv']);
    const cover: StreamInfo = { index: 2, type: 'video', codec: 'png', isCover: true };
    expect(extractionArgs('/in.mkv', cover, '/out/c.png')).toEqual([
      '-i', '/in.mkv', '-map', '0:2', ...COPY, '-frames:v', '1', '/out/c.png',
    ]);
    const font: StreamInfo = { index: 3, type: 'attachment', codec: 'ttf', fileName: 'a.ttf', isCover: false };
    expect(extractionArgs('/in.mkv', font, '/out/a.ttf')).toEqual([
      '-dump_attachment:3', '/out/a.ttf', '-i', '/in.mkv', '-map', '0:3', ...COPY, '-f', 'null', '-',
    ]);
  });
});

describe('stream file names', () => {
  const attachment = (fileName?: string): StreamInfo => ({ index: 4, type: 'attachment', codec: 'ttf', fileName, isCover: false });

  it.each([
    ['its own name', 'DejaVu Sans.ttf', 'DejaVu Sans.ttf'],
    ['a name that climbs out of the folder', '../../.config/autostart/x.desktop', '.._.._.config_autostart_x.desktop'],
    ['an absolute name', '/etc/passwd', '_etc_passwd'],
    ['backslashes', '..\\..\\font.otf', '.._.._font.otf'],
    ['control characters', 'a\u0000b\nc\u007fd\u0085.ttf', 'a_b_c_d_.ttf'],
    ['surrounding blanks', '  font.ttf ', 'font.ttf'],
    ['a right-to-left override', 'font\u202efdp.exe', 'fontfdp.exe'],
    ['zero-width characters and isolates', '\ufeffDejaVu\u200b \u2067Sans\u2069.ttf', 'DejaVu Sans.ttf'],
    ['hidden characters alone', '\u202e\u200b', 'film - allegato 4'],
    ['the parent folder alone', '..', 'film - allegato 4'],
    ['the folder itself', '.', 'film - allegato 4'],
    ['no name', undefined, 'film - allegato 4'],
    ['a blank name', '   ', 'film - allegato 4'],
  ])('an attachment with %s is saved as one plain name', (_, fileName, expected) => {
    expect(streamFileName('film', attachment(fileName))).toBe(expected);
  });

  it('names a stream by its word, index and language, with the language made path-safe', () => {
    const audio: StreamInfo = { index: 2, type: 'audio', codec: 'aac', language: 'fre', isCover: false };
    expect(streamFileName('film', audio)).toBe('film - audio 2 fre.m4a');
    expect(streamFileName('film', { ...audio, language: '../x' })).toBe('film - audio 2 .._x.m4a');
    expect(streamFileName('film', { ...audio, language: 'und' })).toBe('film - audio 2.m4a');
    expect(streamFileName('film', { ...audio, language: 'fre\u202e4pm' })).toBe('film - audio 2 fre4pm.m4a');
    // A stem as long as a name may be is cut; what names the stream stays.
    expect(streamFileName('f'.repeat(250), audio)).toBe('f'.repeat(230) + ' - audio 2 fre.m4a');
    expect(streamFileName('f'.repeat(250), attachment())).toBe('f'.repeat(235) + ' - allegato 4');
  });
});
