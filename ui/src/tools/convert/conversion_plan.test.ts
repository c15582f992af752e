// Golden command lines. Every expected list is written out by hand; E stands for the six prefix
// arguments, S for the source, O for the output, T for the temporary folder, D for the output
// folder of frames and HLS, and X for the subtitle file.
import { describe, expect, it } from 'vitest';
import type { MediaInfo, StreamInfo } from '../../services/media_info';
import { builtinPresets } from '../../services/presets/builtin_presets';
import type { ConversionPreset } from '../../services/presets/conversion_preset';
import { defaultSettings, type ConversionSettings } from '../../services/presets/conversion_settings';
import { buildConversionPlan, ffmpegPrefix } from './conversion_plan';
import { fixed3, shortest } from './ffmpeg_numbers';
import { escapeFilterPath, qualityNumbers, splitCommandLine } from './plan_pieces';
import type { PlanRequest } from './plan_types';

const S = '/in/clip.mov';
const O = '/out/clip.mp4';
const T = '/tmp/morfanto-abc';
const D = '/out/clip - fotogrammi';
const X = '/in/subs.srt';

const E = '-hide_banner -y -nostdin -progress pipe:1 -nostats';

/** Blank-separated arguments with the placeholders above put in (an argument that holds a blank
 * cannot be written this way; such lists are written as arrays). */
function words(text: string): string[] {
  return text
    .replace(/^E /, E + ' ')
    .split(/\s+/)
    .filter((word) => word !== '')
    .map((word) => {
      if (word === 'S') return S;
      if (word === 'O') return O;
      if (word === 'X') return X;
      if (word.startsWith('T/')) return T + word.slice(1);
      if (word.startsWith('D/')) return D + word.slice(1);
      if (word === 'D') return D;
      return word;
    });
}

let nextIndex = 0;
function stream(fields: Partial<StreamInfo>): StreamInfo {
  return { index: nextIndex++, type: 'video', codec: 'h264', isCover: false, ...fields };
}
const VIDEO: Partial<StreamInfo> = { type: 'video', codec: 'h264', width: 1920, height: 1080 };
const AUDIO: Partial<StreamInfo> = { type: 'audio', codec: 'aac', channels: 2 };

function media(parts: Partial<StreamInfo>[], extra: Partial<MediaInfo> = {}): MediaInfo {
  nextIndex = 0;
  const streams = parts.map(stream);
  const video = streams.find((s) => s.type === 'video' && !s.isCover);
  return {
    path: S,
    name: 'clip.mov',
    size: 1000,
    kind: 'video',
    streams,
    duration: 120,
    width: video?.width,
    height: video?.height,
    ...extra,
  };
}

const withAudio = () => media([VIDEO, AUDIO]);

function preset(id: string): ConversionPreset {
  const found = builtinPresets.find((candidate) => candidate.id === id);
  if (!found) throw new Error(id);
  return found;
}

function settings(patch: Partial<ConversionSettings> = {}): ConversionSettings {
  return { ...structuredClone({ ...defaultSettings }), ...patch } as ConversionSettings;
}

function request(patch: Partial<PlanRequest> = {}): PlanRequest {
  return {
    input: S,
    output: O,
    baseName: 'clip',
    tmpDir: T,
    nullDevice: '/dev/null',
    caps: { hwEncoders: [], av1Encoder: 'libsvtav1' },
    ...patch,
  };
}

function onlyStep(info: MediaInfo, presetId: string, patch: Partial<ConversionSettings> = {}, req: Partial<PlanRequest> = {}) {
  const result = buildConversionPlan(info, settings(patch), preset(presetId), request(req));
  expect(result.steps).toHaveLength(1);
  return result.steps[0];
}

describe('prefix', () => {
  it('is the six arguments that make ffmpeg report progress on standard output', () => {
    expect([...ffmpegPrefix]).toEqual(words(E));
  });
});

describe('worked examples', () => {
  it('MP4 (H.264) with the defaults on a source with audio', () => {
    const result = buildConversionPlan(withAudio(), settings(), preset('mp4-h264'), request());
    expect(result).toEqual({
      steps: [
        words(
          'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v libx264 -preset medium -crf 22 ' +
            '-c:a aac -b:a 192k -movflags +faststart O',
        ),
      ],
      outputs: [O],
      mkdirs: [],
      duration: 120,
    });
  });

  it('MP3 from 10 s to 70 s at speed 1.5 and volume 0.8 lasts 40 s', () => {
    const result = buildConversionPlan(
      media([AUDIO], { kind: 'audio' }),
      settings({ trimStart: 10, trimEnd: 70, speed: 1.5, volume: 0.8 }),
      preset('mp3'),
      request(),
    );
    expect(result.steps).toEqual([
      words(
        'E -ss 10.000 -to 70.000 -i S -map 0:a:0 -vn -sn -dn -af atempo=1.5,volume=0.8 ' +
          '-c:a libmp3lame -b:a 192k O',
      ),
    ]);
    expect(result.duration).toBe(40);
  });

  it('a size target of 8 MB on 64 s with 128 kbit/s audio runs two passes at 851k', () => {
    const result = buildConversionPlan(
      media([VIDEO, AUDIO], { duration: 64 }),
      settings({ targetSizeMB: 8, audioBitrate: 128 }),
      preset('mp4-h264'),
      request(),
    );
    expect(result.steps).toEqual([
      words(
        'E -i S -map 0:v:0 -vf format=yuv420p -c:v libx264 -preset medium ' +
          '-b:v 851k -maxrate 1277k -bufsize 1702k -pass 1 -passlogfile T/passlog -an -f mp4 /dev/null',
      ),
      words(
        'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v libx264 -preset medium ' +
          '-b:v 851k -maxrate 1277k -bufsize 1702k -pass 2 -passlogfile T/passlog ' +
          '-c:a aac -b:a 128k -movflags +faststart O',
      ),
    ]);
    expect(result.duration).toBe(64);
  });
});

describe('one row per preset kind and encoder branch', () => {
  const swCaps = { hwEncoders: [], av1Encoder: 'libsvtav1' as const };
  const rows: [string, string, Partial<ConversionSettings>, Partial<PlanRequest>, string][] = [
    ['HEVC in MP4 gets the hvc1 tag', 'mp4-hevc', {}, {},
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v libx265 -preset medium -crf 26 ' +
        '-x265-params log-level=error -tag:v hvc1 -c:a aac -b:a 192k -movflags +faststart O'],
    ['AV1 with SVT', 'mp4-av1', {}, { caps: swCaps },
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v libsvtav1 -preset 8 -crf 29 ' +
        '-c:a aac -b:a 192k -movflags +faststart O'],
    ['AV1 with libaom', 'mp4-av1', {}, { caps: { hwEncoders: [], av1Encoder: 'libaom-av1' } },
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v libaom-av1 -crf 29 -b:v 0 ' +
        '-cpu-used 6 -row-mt 1 -c:a aac -b:a 192k -movflags +faststart O'],
    ['AV1 with no AV1 encoder found falls to libaom', 'mp4-av1', {}, { caps: { hwEncoders: [], av1Encoder: null } },
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v libaom-av1 -crf 29 -b:v 0 ' +
        '-cpu-used 6 -row-mt 1 -c:a aac -b:a 192k -movflags +faststart O'],
    ['MKV carries the source subtitles and has no fast start', 'mkv-h264', {}, {},
      'E -i S -map 0:v:0 -map 0:a:0? -map 0:s? -c:s copy -vf format=yuv420p -c:v libx264 ' +
        '-preset medium -crf 22 -c:a aac -b:a 192k O'],
    ['VP9 with Opus in WebM', 'webm-vp9', {}, {},
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v libvpx-vp9 -crf 28 -b:v 0 -row-mt 1 ' +
        '-deadline good -cpu-used 4 -c:a libopus -b:a 192k O'],
    ['ProRes 422 with PCM', 'mov-prores', {}, {},
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv422p10le -c:v prores_ks -profile:v 2 ' +
        '-vendor apl0 -c:a pcm_s16le -movflags +faststart O'],
    ['MPEG-4 in AVI', 'avi', {}, {},
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v mpeg4 -q:v 7 -vtag xvid ' +
        '-c:a libmp3lame -b:a 192k O'],
    ['WMV', 'wmv', {}, {},
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v wmv2 -q:v 7 -c:a wmav2 -b:a 192k O'],
    ['MPEG-2 gets 48 kHz MP2', 'mpeg2', {}, {},
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v mpeg2video -q:v 7 -maxrate 9000k ' +
        '-bufsize 1835k -c:a mp2 -b:a 192k -ar 48000 O'],
    ['hardware H.264 through VideoToolbox has no format filter', 'mp4-h264', { hwAccel: true },
      { caps: { hwEncoders: ['h264_videotoolbox'], av1Encoder: null } },
      'E -i S -map 0:v:0 -map 0:a:0? -c:v h264_videotoolbox -q:v 70 -c:a aac -b:a 192k ' +
        '-movflags +faststart O'],
    ['hardware H.264 through NVENC, chosen before QSV', 'mp4-h264', { hwAccel: true },
      { caps: { hwEncoders: ['h264_nvenc', 'h264_qsv'], av1Encoder: null } },
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v h264_nvenc -rc vbr -cq 22 -b:v 0 ' +
        '-c:a aac -b:a 192k -movflags +faststart O'],
    ['hardware HEVC through QSV keeps the tag', 'mp4-hevc', { hwAccel: true },
      { caps: { hwEncoders: ['hevc_qsv'], av1Encoder: null } },
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v hevc_qsv -global_quality 22 ' +
        '-tag:v hvc1 -c:a aac -b:a 192k -movflags +faststart O'],
    ['hardware H.264 through AMF', 'mkv-h264', { hwAccel: true },
      { caps: { hwEncoders: ['h264_amf'], av1Encoder: null } },
      'E -i S -map 0:v:0 -map 0:a:0? -map 0:s? -c:s copy -vf format=yuv420p -c:v h264_amf ' +
        '-rc cqp -qp_i 22 -qp_p 22 -c:a aac -b:a 192k O'],
    ['hardware on with none tested gives the software encoder', 'mp4-h264', { hwAccel: true }, {},
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v libx264 -preset medium -crf 22 ' +
        '-c:a aac -b:a 192k -movflags +faststart O'],
    ['a tested encoder is not used while hardware is off', 'mp4-h264', {},
      { caps: { hwEncoders: ['h264_videotoolbox'], av1Encoder: null } },
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v libx264 -preset medium -crf 22 ' +
        '-c:a aac -b:a 192k -movflags +faststart O'],
    ['ProRes through VideoToolbox has no pixel format', 'mov-prores', { hwAccel: true },
      { caps: { hwEncoders: ['prores_videotoolbox'], av1Encoder: null } },
      'E -i S -map 0:v:0 -map 0:a:0? -c:v prores_videotoolbox -profile:v 2 -c:a pcm_s16le ' +
        '-movflags +faststart O'],
    ['muted video', 'mp4-h264', { mute: true }, {},
      'E -i S -map 0:v:0 -vf format=yuv420p -c:v libx264 -preset medium -crf 22 -an ' +
        '-movflags +faststart O'],
    ['chosen audio track, speed, rate and volume', 'mp4-h264',
      { audioTrack: 1, speed: 2, fps: 25, volume: 1.5, sampleRate: 44100, channels: 1 }, {},
      'E -i S -map 0:v:0 -map 0:1 -vf setpts=PTS/2,fps=25,format=yuv420p -c:v libx264 -preset medium ' +
        '-crf 22 -af atempo=2,volume=1.5 -c:a aac -b:a 192k -ar 44100 -ac 1 -movflags +faststart O'],
    ['geometry in order: crop, scale, rotation, mirrors', 'mp4-h264',
      { crop: { x: 10.5, y: 20.4, w: 640, h: 360 }, resolution: '720', rotate: 90, flipH: true, flipV: true }, {},
      "E -i S -map 0:v:0 -map 0:a:0? -vf crop=640:360:11:20,scale=w='if(gt(iw,ih),-2,min(720,iw))':" +
        "h='if(gt(iw,ih),min(720,ih),-2)':flags=lanczos,transpose=1,hflip,vflip,format=yuv420p " +
        '-c:v libx264 -preset medium -crf 22 -c:a aac -b:a 192k -movflags +faststart O'],
    ['metadata, stripped and written', 'mp4-h264',
      { stripMetadata: true, metadata: { title: 'Festa', artist: '  ', album: 'X' } }, {},
      'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v libx264 -preset medium -crf 22 ' +
        '-c:a aac -b:a 192k -map_metadata -1 -map_chapters -1 -metadata title=Festa ' +
        '-metadata album=X -movflags +faststart O'],
  ];
  it.each(rows)('%s', (_, id, patch, req, expected) => {
    expect(onlyStep(withAudio(), id, patch, req)).toEqual(words(expected));
  });

  it('a metadata value keeps its blanks', () => {
    const step = onlyStep(withAudio(), 'mp4-h264', { metadata: { comment: ' a b ' } });
    expect(step.slice(-5, -3)).toEqual(['-metadata', 'comment= a b ']);
  });

  it('animated GIF makes and uses its palette in one pass', () => {
    const result = buildConversionPlan(withAudio(), settings({ trimStart: 2, speed: 2 }), preset('gif'), request({ output: '/out/clip.gif' }));
    expect(result.steps).toEqual([
      [
        ...words(E), '-ss', '2.000', '-i', S, '-vf',
        'setpts=PTS/2,fps=12,scale=480:-1:flags=lanczos,split[s0][s1];[s0]palettegen=stats_mode=diff[p];' +
          '[s1][p]paletteuse=dither=bayer:bayer_scale=5:diff_mode=rectangle',
        '-loop', '0', '-an', '/out/clip.gif',
      ],
    ]);
    expect(result.duration).toBe(59);
  });

  it('PNG frames go into the folder, one a second', () => {
    const result = buildConversionPlan(withAudio(), settings(), preset('frames'), request({ outDir: D, output: D + '/index.m3u8' }));
    expect(result).toEqual({
      steps: [[...words('E -i S -vf fps=1/1 -an -atomic_writing 1'), D + '/clip_%04d.png']],
      outputs: [D],
      mkdirs: [D],
      duration: 120,
    });
  });

  it('JPEG frames carry the JPEG quality; speed is not applied but scales the duration', () => {
    const result = buildConversionPlan(
      withAudio(),
      settings({ frameInterval: 0, speed: 2, trimEnd: 30 }),
      preset('frames-jpg'),
      request({ outDir: D }),
    );
    expect(result.steps).toEqual([[...words('E -to 30.000 -i S -vf fps=1/0.01 -q:v 6 -an -atomic_writing 1'), D + '/clip_%04d.jpg']]);
    expect(result.duration).toBe(30);
  });

  it('HLS uses libx264 with CRF only, AAC and the segment pattern', () => {
    const hls = '/out/clip - HLS';
    const result = buildConversionPlan(
      withAudio(),
      settings({ hwAccel: true, targetSizeMB: 5, metadata: { title: 'x' } }),
      preset('hls'),
      request({ outDir: hls, caps: { hwEncoders: ['h264_nvenc'], av1Encoder: null } }),
    );
    expect(result).toEqual({
      steps: [
        [
          ...words(
            'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v libx264 -crf 22 -g 48 ' +
              '-sc_threshold 0 -c:a aac -b:a 192k -f hls -hls_time 6 -hls_playlist_type vod ' +
              '-hls_flags temp_file -hls_segment_filename',
          ),
          hls + '/segment_%03d.ts',
          hls + '/index.m3u8',
        ],
      ],
      outputs: [hls + '/index.m3u8'],
      mkdirs: [hls],
      duration: 120,
    });
  });

  it('remux copies streams and rebuilds the container', () => {
    const result = buildConversionPlan(
      media([VIDEO, AUDIO, { type: 'subtitle', codec: 'subrip' }]),
      settings({ trimStart: 5, speed: 2 }),
      preset('remux'),
      request(),
    );
    expect(result.steps).toEqual([
      words(
        'E -fflags +genpts+discardcorrupt -err_detect ignore_err -ss 5.000 -i S -map 0:v:0? ' +
          '-map 0:a? -c:v copy -c:a copy -avoid_negative_ts make_zero -movflags +faststart O',
      ),
    ]);
    // Speed is not applied to a remux.
    expect(result.duration).toBe(115);
  });

  it('remux tags HEVC and re-encodes DTS to AAC', () => {
    const step = onlyStep(
      media([{ ...VIDEO, codec: 'hevc' }, AUDIO, { type: 'audio', codec: 'dts' }]),
      'remux',
      { metadata: { title: 'T' } },
    );
    expect(step).toEqual(
      words(
        'E -fflags +genpts+discardcorrupt -err_detect ignore_err -i S -map 0:v:0? -map 0:a? ' +
          '-c:v copy -tag:v hvc1 -c:a aac -b:a 192k -avoid_negative_ts make_zero ' +
          '-movflags +faststart -metadata title=T O',
      ),
    );
  });

  it('remux of a file without audio copies', () => {
    expect(onlyStep(media([VIDEO]), 'remux').join(' ')).toContain('-c:a copy');
  });

  it('the default custom command', () => {
    expect(onlyStep(withAudio(), 'custom')).toEqual(
      words('E -i S -c:v libx264 -crf 23 -c:a aac O'),
    );
  });
});

describe('audio presets', () => {
  const audio = media([{ ...AUDIO, codec: 'mp3' }], { kind: 'audio', duration: 180 });
  const rows: [string, Partial<ConversionSettings>, string, string][] = [
    ['m4a-aac', {}, '/out/a.m4a', 'E -i S -map 0:a:0 -vn -sn -dn -c:a aac -b:a 192k -movflags +faststart /out/a.m4a'],
    ['m4a-alac', {}, '/out/a.m4a', 'E -i S -map 0:a:0 -vn -sn -dn -c:a alac -movflags +faststart /out/a.m4a'],
    ['flac', {}, '/out/a.flac', 'E -i S -map 0:a:0 -vn -sn -dn -c:a flac /out/a.flac'],
    ['wav', { sampleRate: 22050 }, '/out/a.wav', 'E -i S -map 0:a:0 -vn -sn -dn -c:a pcm_s16le -ar 22050 /out/a.wav'],
    ['aiff', { channels: 2 }, '/out/a.aiff', 'E -i S -map 0:a:0 -vn -sn -dn -c:a pcm_s16be -ac 2 /out/a.aiff'],
    ['ogg', { audioBitrate: 96.4 }, '/out/a.ogg', 'E -i S -map 0:a:0 -vn -sn -dn -c:a libvorbis -b:a 96k /out/a.ogg'],
    ['opus', { audioBitrate: 128 }, '/out/a.opus', 'E -i S -map 0:a:0 -vn -sn -dn -c:a libopus -b:a 128k /out/a.opus'],
    ['mp3', { audioTrack: 0, stripMetadata: true }, '/out/a.mp3',
      'E -i S -map 0:0 -vn -sn -dn -c:a libmp3lame -b:a 192k -map_metadata -1 -map_chapters -1 /out/a.mp3'],
    ['ringtone', {}, '/out/a.m4r',
      'E -to 40.000 -i S -map 0:a:0 -vn -sn -dn -c:a aac -b:a 192k -f ipod -movflags +faststart /out/a.m4r'],
  ];
  it.each(rows)('%s', (id, patch, output, expected) => {
    const step = onlyStep(audio, id, patch, { output });
    expect(step).toEqual(words(expected).map((w) => w));
  });

  it('a ringtone at speed 2 takes 80 s of source and lasts 40 s', () => {
    const result = buildConversionPlan(audio, settings({ speed: 2 }), preset('ringtone'), request({ output: '/out/a.m4r' }));
    expect(result.steps[0]).toEqual(
      words('E -to 80.000 -i S -map 0:a:0 -vn -sn -dn -af atempo=2 -c:a aac -b:a 192k -f ipod -movflags +faststart /out/a.m4r'),
    );
    expect(result.duration).toBe(40);
  });

  it('a user preset made from the ringtone has no limit', () => {
    const user = { ...preset('ringtone'), id: 'user-abc', builtin: false };
    const result = buildConversionPlan(audio, settings(), user, request({ output: '/out/a.m4r' }));
    expect(result.steps[0]).not.toContain('-to');
    expect(result.duration).toBe(180);
  });

  it('an audio preset on a file without audio fails', () => {
    expect(() => buildConversionPlan(media([VIDEO]), settings(), preset('mp3'), request())).toThrow(
      'Il file non contiene tracce audio',
    );
  });
});

describe('trim window', () => {
  const rows: [string, Partial<ConversionSettings>, number | undefined, string, number][] = [
    ['an end not after the start is ignored', { trimStart: 30, trimEnd: 30 }, 120, '-ss 30.000 -i', 90],
    ['an end past the probed duration is cut to it', { trimEnd: 500 }, 120, '-to 120.000 -i', 120],
    ['without a probed duration the end stays', { trimEnd: 500 }, undefined, '-to 500.000 -i', 500],
    ['a start of 0 writes no seek', { trimStart: 0, trimEnd: 12.5 }, 120, '-to 12.500 -i', 12.5],
    ['a start of 0.0625 is written 0.063', { trimStart: 0.0625 }, 120, '-ss 0.063 -i', 119.9375],
    ['a negative start counts as 0', { trimStart: -4 }, 120, '-i', 120],
    ['no duration and no end give 0', {}, undefined, '-i', 0],
  ];
  it.each(rows)('%s', (_, patch, duration, expected, planned) => {
    const result = buildConversionPlan(
      media([VIDEO, AUDIO], { duration }),
      settings(patch),
      preset('mp4-h264'),
      request(),
    );
    const step = result.steps[0];
    const at = step.indexOf('-nostats') + 1;
    expect(step.slice(at, step.indexOf(S))).toEqual(expected.split(' '));
    expect(result.duration).toBeCloseTo(planned, 9);
  });

  it('speed 1 writes no setpts and no atempo; the video audio map is optional', () => {
    const step = onlyStep(withAudio(), 'mp4-h264', { speed: 1 }).join(' ');
    expect(step).not.toMatch(/setpts|atempo/);
    expect(step).toContain('-map 0:a:0?');
  });

  it('zero or negative speed counts as 1', () => {
    const result = buildConversionPlan(withAudio(), settings({ speed: -2 }), preset('mp4-h264'), request());
    expect(result.steps[0].join(' ')).not.toMatch(/setpts|atempo/);
    expect(result.duration).toBe(120);
  });
});

describe('filters', () => {
  const audioChain = (patch: Partial<ConversionSettings>) => {
    const step = onlyStep(media([AUDIO], { kind: 'audio' }), 'mp3', patch);
    const at = step.indexOf('-af');
    return at < 0 ? null : step[at + 1];
  };
  it.each([
    [4, 'atempo=2,atempo=2'],
    [3, 'atempo=2,atempo=1.5'],
    [0.25, 'atempo=0.5,atempo=0.5'],
    [0.3, 'atempo=0.5,atempo=0.6'],
    [1.0000001, null],
    [1 / 3, 'atempo=0.5,atempo=0.666667'],
  ])('speed %s gives %s', (speed, chain) => {
    expect(audioChain({ speed })).toBe(chain);
  });

  it.each([
    [0.8, 'volume=0.8'],
    [1.23456, 'volume=1.235'],
    [0, 'volume=0'],
    [1.0000005, null],
  ])('volume %s gives %s', (volume, chain) => {
    expect(audioChain({ volume })).toBe(chain);
  });

  const videoFilter = (patch: Partial<ConversionSettings>) => {
    const step = onlyStep(withAudio(), 'mp4-h264', patch);
    return step[step.indexOf('-vf') + 1];
  };
  it.each([
    [{ resolution: 'custom', customWidth: 1279, customHeight: null }, 'scale=1278:-2:flags=lanczos,format=yuv420p'],
    [{ resolution: 'custom', customWidth: null, customHeight: 720.4 }, 'scale=-2:720:flags=lanczos,format=yuv420p'],
    [{ resolution: 'custom', customWidth: 0, customHeight: null }, 'format=yuv420p'],
    [{ rotate: 180 as const }, 'hflip,vflip,format=yuv420p'],
    [{ rotate: 270 as const }, 'transpose=2,format=yuv420p'],
    [{ crop: { x: 0, y: 0, w: 0, h: 100 } }, 'format=yuv420p'],
    [{ lutFile: '/luts/warm.cube' }, 'lut3d=file=/luts/warm.cube:interp=tetrahedral,format=yuv420p'],
  ])('%j gives %s', (patch, chain) => {
    expect(videoFilter(patch as Partial<ConversionSettings>)).toBe(chain);
  });

  it('escapes quotes, colons, brackets, commas, semicolons and backslashes in filter paths', () => {
    // Two levels of unescaping (graph, then the filter's options) must give the path back.
    expect(escapeFilterPath("/a/it's: [x],y;z\\w.cube")).toBe(
      "/a/it\\\\\\'s\\\\: \\[x\\]\\,y\\;z\\\\\\\\w.cube",
    );
  });
});

describe('quality numbers', () => {
  it.each([
    // q, crf, x265, av1, vp9, qscale, videotoolbox, prores
    [0, 35, 39, 50, 48, 20, 1, 0],
    [70, 22, 26, 29, 28, 7, 70, 2],
    [100, 16, 20, 20, 20, 2, 100, 3],
    [50, 26, 30, 35, 34, 11, 50, 2],
    [5, 34, 38, 49, 47, 19, 5, 0],
    [25, 30, 34, 43, 41, 16, 25, 1],
    [75, 21, 25, 28, 27, 7, 75, 2],
    [90, 18, 22, 23, 23, 4, 90, 3],
    [150, 16, 20, 20, 20, 2, 100, 3],
    [-10, 35, 39, 50, 48, 20, 1, 0],
  ])('quality %s', (q, crf, x265, av1, vp9, qscale, videotoolbox, prores) => {
    expect(qualityNumbers(q)).toEqual({
      crf,
      x265,
      av1,
      vp9,
      qscale,
      videotoolbox,
      proresProfile: prores,
    });
  });

  it.each([
    [85, '6'],
    [100, '2'],
    [1, '31'],
  ])('JPEG frames at image quality %s use -q:v %s', (imageQuality, q) => {
    const step = onlyStep(withAudio(), 'frames-jpg', { imageQuality }, { outDir: D });
    expect(step[step.indexOf('-q:v') + 1]).toBe(q);
  });
});

describe('size targets', () => {
  const info = media([VIDEO, AUDIO], { duration: 64 });
  it('a hardware H.264 encoder runs one pass without its quality arguments', () => {
    const step = onlyStep(info, 'mp4-h264', { targetSizeMB: 8, audioBitrate: 128, hwAccel: true }, {
      caps: { hwEncoders: ['h264_nvenc'], av1Encoder: null },
    });
    expect(step).toEqual(
      words(
        'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v h264_nvenc -b:v 851k -maxrate 1277k ' +
          '-bufsize 1702k -c:a aac -b:a 128k -movflags +faststart O',
      ),
    );
  });

  it('VP9 runs two passes, the first into WebM', () => {
    const result = buildConversionPlan(info, settings({ targetSizeMB: 8, mute: true }), preset('webm-vp9'), request({ output: '/out/clip.webm' }));
    // Muted: the whole rate goes to the picture: 1024 × 0.95 = 972.8.
    expect(result.steps).toEqual([
      words(
        'E -i S -map 0:v:0 -vf format=yuv420p -c:v libvpx-vp9 -row-mt 1 -deadline good -cpu-used 4 ' +
          '-b:v 972k -maxrate 1458k -bufsize 1944k -pass 1 -passlogfile T/passlog -an -f webm /dev/null',
      ),
      words(
        'E -i S -map 0:v:0 -vf format=yuv420p -c:v libvpx-vp9 -row-mt 1 -deadline good -cpu-used 4 ' +
          '-b:v 972k -maxrate 1458k -bufsize 1944k -pass 2 -passlogfile T/passlog -an /out/clip.webm',
      ),
    ]);
  });

  it.each([
    ['mkv-h264', '/out/c.mkv', 'matroska'],
    ['webm-vp9', '/out/c.webm', 'webm'],
    ['mp4-h264', '/out/c.mp4', 'mp4'],
  ])('the first pass of %s goes through the muxer of the output', (id, output, muxer) => {
    const [first] = buildConversionPlan(info, settings({ targetSizeMB: 8 }), preset(id), request({ output })).steps;
    expect(first.slice(-3)).toEqual(['-f', muxer, '/dev/null']);
  });

  it('a user preset with the fallback encoder and another container keeps the null muxer', () => {
    const user = { ...preset('mp4-h264'), id: 'user-x', vcodec: undefined, ext: 'ts' };
    const [first] = buildConversionPlan(info, settings({ targetSizeMB: 8 }), user, request({ output: '/out/c.ts' })).steps;
    expect(first.slice(-3)).toEqual(['-f', 'null', '/dev/null']);
  });

  it('MPEG-2 keeps its own rate limits ahead of the target ones', () => {
    const step = onlyStep(info, 'mpeg2', { targetSizeMB: 8, audioBitrate: 128 }, { output: '/out/c.mpg' });
    expect(step).toEqual(
      words(
        'E -i S -map 0:v:0 -map 0:a:0? -vf format=yuv420p -c:v mpeg2video -maxrate 9000k -bufsize 1835k ' +
          '-b:v 851k -maxrate 1277k -bufsize 1702k -c:a mp2 -b:a 128k -ar 48000 /out/c.mpg',
      ),
    );
  });

  it('a tiny target still gives 50k', () => {
    const step = onlyStep(info, 'mp4-hevc', { targetSizeMB: 0.01 });
    expect(step.join(' ')).toContain('-b:v 50k -maxrate 75k -bufsize 100k');
    expect(step).not.toContain('-crf');
  });

  it('is ignored without a probed duration', () => {
    const step = onlyStep(media([VIDEO, AUDIO], { duration: undefined }), 'mp4-h264', { targetSizeMB: 8 });
    expect(step.join(' ')).toContain('-crf 22');
    expect(step).not.toContain('-b:v');
  });
});

describe('subtitles', () => {
  const rows: [string, string, string][] = [
    ['mkv-h264', '/out/c.mkv', 'srt'],
    ['webm-vp9', '/out/c.webm', 'webvtt'],
    ['mp4-h264', '/out/c.mp4', 'mov_text'],
    ['mov-prores', '/out/c.mov', 'mov_text'],
  ];
  it.each(rows)('a separate track in %s is %s', (id, output, codec) => {
    const step = onlyStep(withAudio(), id, { subtitleFile: X, trimStart: 3, trimEnd: 9 }, { output });
    const head = words('E -ss 3.000 -to 9.000 -i S -ss 3.000 -to 9.000 -i X -map 0:v:0 -map 0:a:0? -map 1:0 -c:s');
    expect(step.slice(0, head.length + 1)).toEqual([...head, codec]);
  });

  it('burned in after a seek, the subtitles are shifted to the source time', () => {
    const step = onlyStep(withAudio(), 'mp4-h264', { subtitleFile: '/in/a:b.srt', subtitleMode: 'burn', trimStart: 12.5 });
    expect(step).toEqual(
      words(
        'E -ss 12.500 -i S -map 0:v:0 -map 0:a:0? -vf setpts=PTS+12.500/TB,subtitles=filename=/in/a\\\\:b.srt,' +
          'setpts=PTS-STARTPTS,format=yuv420p -c:v libx264 -preset medium -crf 22 -c:a aac -b:a 192k ' +
          '-movflags +faststart O',
      ),
    );
  });

  it('HLS draws soft subtitles into the picture', () => {
    const step = onlyStep(withAudio(), 'hls', { subtitleFile: X }, { outDir: D });
    expect(step[step.indexOf('-vf') + 1]).toBe(`subtitles=filename=${X},format=yuv420p`);
    expect(step).not.toContain('1:0');
  });
});

describe('custom command', () => {
  const custom = (customArgs: string, input = S, output = O) =>
    buildConversionPlan(withAudio(), settings({ customArgs }), preset('custom'), request({ input, output })).steps[0];

  it('appends the output when no argument is the output path', () => {
    expect(custom('-i {input} -an')).toEqual(words('E -i S -an O'));
  });

  it('an empty command gives the prefix and the output alone', () => {
    expect(custom('')).toEqual(words('E O'));
  });

  it('quoted runs keep blanks and lose their quotes', () => {
    expect(custom(`-i {input} -vf "scale=640:-2, fps=10" -metadata 'title=Il "mio" film' "" {output}`)).toEqual([
      ...words(E), '-i', S, '-vf', 'scale=640:-2, fps=10', '-metadata', 'title=Il "mio" film', '', O,
    ]);
  });

  it('replaces placeholders where they were written, never inside a path put in', () => {
    const input = '/in/{output} $& $1.mov';
    const output = '/out/{input}.mp4';
    expect(custom('-i {input} -c copy {output}', input, output)).toEqual([...words(E), '-i', input, '-c', 'copy', output]);
    expect(custom('x{output}y{input}z', input, output)).toEqual([...words(E), `x${output}y${input}z`, output]);
  });

  it('replaces only the first placeholder of each kind in an argument', () => {
    expect(custom('{input}+{input}')).toEqual([...words(E), `${S}+{input}`, O]);
  });

  it('takes the probed duration; trim and speed do not apply', () => {
    const result = buildConversionPlan(withAudio(), settings({ trimStart: 10, speed: 2 }), preset('custom'), request());
    expect(result.duration).toBe(120);
    expect(result.steps[0]).not.toContain('-ss');
  });

  it.each([
    ['a b', ['a', 'b']],
    ["'a b'c", ['a bc']],
    ['"unclosed run', ['unclosed run']],
    ['back\\slash "x\\"', ['back\\slash', 'x\\']],
    ["''", ['']],
    ['  \t ', []],
  ])('splits %j', (text, expected) => {
    expect(splitCommandLine(text)).toEqual(expected);
  });
});

describe('refusals', () => {
  it('a video preset on a file whose only video stream is a cover fails', () => {
    const info = media([AUDIO, { type: 'video', codec: 'mjpeg', isCover: true }], { kind: 'audio' });
    expect(() => buildConversionPlan(info, settings(), preset('mp4-h264'), request())).toThrow(
      'Il file non contiene una traccia video',
    );
    expect(() => buildConversionPlan(info, settings(), preset('hls'), request({ outDir: D }))).toThrow(
      'Il file non contiene una traccia video',
    );
  });
});

describe('what ffmpeg 5.1 would refuse', () => {
  it('doubles "%" in the frames pattern only', () => {
    const outDir = '/out/50% off - fotogrammi';
    const frames = onlyStep(withAudio(), 'frames', {}, { outDir, baseName: '50% off' });
    expect(frames.at(-1)).toBe('/out/50%% off - fotogrammi/50%% off_%04d.png');
    // The HLS muxer of ffmpeg 5.1 takes "%%" literally and leaves a lone "%" alone.
    const hlsDir = '/out/50% off - HLS';
    const hls = onlyStep(withAudio(), 'hls', {}, { outDir: hlsDir });
    expect(hls.slice(-2)).toEqual(['/out/50% off - HLS/segment_%03d.ts', '/out/50% off - HLS/index.m3u8']);
    expect(onlyStep(withAudio(), 'mp4-h264', {}, { output: '/out/50% off.mp4' }).at(-1)).toBe('/out/50% off.mp4');
  });

  it('cuts a stem too long for a frame name before the number, then doubles its "%"', () => {
    const stem = 'é%'.repeat(100);
    const frames = onlyStep(withAudio(), 'frames-jpg', {}, { outDir: D, baseName: stem });
    // 79 times "é%" and one "é" take 239 bytes, with "_0000.jpg" 248: a name leaves 7 bytes for
    // frame numbers of more digits.
    const kept = 'é%'.repeat(79) + 'é';
    expect(frames.at(-1)).toBe(`${D}/${kept.replaceAll('%', '%%')}_%04d.jpg`);
  });

  it('allows HLS into a folder whose "%" is doubled or followed by anything but a number', () => {
    for (const outDir of ['/out/n%%d - HLS', '/out/100% d - HLS', '/out/5%x - HLS']) {
      const step = onlyStep(withAudio(), 'hls', {}, { outDir });
      expect(step.at(-2)).toBe(`${outDir}/segment_%03d.ts`);
    }
  });

  it.each(['/out/n%d - HLS', '/out/n%03d - HLS', '/x%2d/n - HLS', '/out/a%%%d - HLS'])(
    'refuses HLS into %s, where ffmpeg would put the segment number',
    (outDir) => {
      expect(() => buildConversionPlan(withAudio(), settings(), preset('hls'), request({ outDir }))).toThrow(
        'Il percorso della cartella HLS contiene',
      );
    },
  );

  it('converts mov_text subtitle tracks to SubRip when copying into MKV', () => {
    const info = media([VIDEO, AUDIO, { type: 'subtitle', codec: 'subrip' }, { type: 'subtitle', codec: 'mov_text' }]);
    const step = onlyStep(info, 'mkv-h264', {}, { output: '/out/c.mkv' });
    expect(step.slice(step.indexOf('0:s?') - 1, step.indexOf('-vf'))).toEqual(
      words('-map 0:s? -c:s copy -c:s:1 srt'),
    );
  });

  it.each([
    ['/out/c (riparato).mp4', 'flac', 'copy -strict experimental'],
    ['/out/c (riparato).mkv', 'flac', 'copy'],
    ['/out/c (riparato).mov', 'flac', 'aac -b:a 192k'],
    ['/out/c (riparato).mov', 'opus', 'aac -b:a 192k'],
    ['/out/c (riparato).m4a', 'mp3', 'aac -b:a 192k'],
    ['/out/c (riparato).m4a', 'alac', 'copy'],
  ])('remux into %s of %s audio: -c:a %s', (output, codec, audioArgs) => {
    const step = onlyStep(media([VIDEO, { ...AUDIO, codec }]), 'remux', {}, { output });
    const from = step.indexOf('-c:a');
    expect(step.slice(from + 1, step.indexOf('-avoid_negative_ts'))).toEqual(audioArgs.split(' '));
  });

  it.each([
    ['an odd source with no scaling', { width: 321, height: 241 }, {}, true],
    ['an even source', { width: 320, height: 240 }, {}, false],
    ['an odd crop', { width: 1920, height: 1080 }, { crop: { x: 0, y: 0, w: 101, h: 100 } }, true],
    ['a bound above an odd shorter side', { width: 641, height: 481 }, { resolution: '720' }, true],
    ['a bound below the shorter side', { width: 641, height: 481 }, { resolution: '360' }, false],
    ['a custom size', { width: 321, height: 241 }, { resolution: 'custom', customWidth: 200 }, false],
    ['an unknown size', { width: undefined, height: undefined }, {}, true],
  ])('%s with libx264: even-size crop %s', (_, size, patch, cropped) => {
    const info = media([{ ...VIDEO, ...size }, AUDIO]);
    const step = onlyStep(info, 'mp4-h264', patch as Partial<ConversionSettings>);
    const chain = step[step.indexOf('-vf') + 1];
    expect(chain.endsWith('crop=trunc(iw/2)*2:trunc(ih/2)*2,format=yuv420p')).toBe(cropped);
  });

  it('encoders that take odd sizes get no even-size crop', () => {
    const info = media([{ ...VIDEO, width: 321, height: 241 }, AUDIO]);
    for (const id of ['avi', 'webm-vp9', 'mpeg2', 'mov-prores']) {
      expect(onlyStep(info, id).join(' ')).not.toContain('trunc');
    }
    for (const id of ['mp4-hevc', 'mp4-av1', 'wmv', 'hls']) {
      expect(onlyStep(info, id, {}, { outDir: D }).join(' ')).toContain('crop=trunc(iw/2)*2:trunc(ih/2)*2,format=yuv420p');
    }
  });

  it('gives Opus the channel count of a surround source', () => {
    const surround = media([VIDEO, { ...AUDIO, codec: 'ac3', channels: 6 }]);
    const webm = onlyStep(surround, 'webm-vp9', {}, { output: '/out/c.webm' });
    expect(webm.slice(webm.indexOf('-c:a'), -1)).toEqual(words('-c:a libopus -b:a 192k -ac 6'));
    const chosen = onlyStep(surround, 'opus', { channels: 2 }, { output: '/out/c.opus' });
    expect(chosen.slice(chosen.indexOf('-c:a'), -1)).toEqual(words('-c:a libopus -b:a 192k -ac 2'));
    const aac = onlyStep(surround, 'mp4-h264');
    expect(aac).not.toContain('-ac');
  });

  it('gives WMA two channels from a surround source', () => {
    const surround = media([VIDEO, { ...AUDIO, codec: 'ac3', channels: 6 }]);
    const wmv = onlyStep(surround, 'wmv', {}, { output: '/out/c.wmv' });
    expect(wmv.slice(wmv.indexOf('-c:a'), -1)).toEqual(words('-c:a wmav2 -b:a 192k -ac 2'));
    expect(onlyStep(withAudio(), 'wmv', {}, { output: '/out/c.wmv' })).not.toContain('-ac');
  });
});

describe('numbers in arguments', () => {
  it.each([
    [12.5, '12.500'],
    [1.0005, '1.001'],
    [0, '0.000'],
    [3599.9996, '3600.000'],
  ])('%s with three decimals is %s', (value, text) => {
    expect(fixed3(value)).toBe(text);
  });

  it.each([
    [2, '2'],
    [0.5, '0.5'],
    [29.97, '29.97'],
    [1e-7, '0.0000001'],
    [1e21, '1000000000000000000000'],
  ])('%s in shortest form is %s', (value, text) => {
    expect(shortest(value)).toBe(text);
  });
});
