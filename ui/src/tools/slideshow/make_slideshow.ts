// "Slideshow": a video from still images, with optional music fitted and faded out.
import type { SystemBridge } from '../../bridge/system_bridge';
import type { RunContext } from '../../queue/job_types';
import { kindOf } from '../../services/kinds';
import { probeFile } from '../../services/probe';
import { ruleProblem } from '../../shared/number_rule';
import { folderOf } from '../../shared/paths';
import { ffmpegPrefix } from '../convert/conversion_plan';
import { fixed3 } from '../convert/ffmpeg_numbers';
import { WrittenFiles } from '../outputs/written_files';
import { uniquePath } from '../naming/output_naming';
import { IMAGE_SECONDS, slideshowGraph, slideshowTiming } from './slideshow_plan';

export interface SlideshowOptions {
  images: string[];
  audio: string | null;
  secondsPerImage: number;
  fitToAudio: boolean;
  width: number;
  height: number;
  fade: number;
  output: string;
}

export const NO_IMAGES_TEXT = "Aggiungi almeno un'immagine";

const even = (value: number) => value - (value % 2);

export async function makeSlideshow(
  bridge: SystemBridge,
  options: SlideshowOptions,
  context: RunContext,
): Promise<string[]> {
  const images = (options.images ?? []).filter((path) => kindOf(path) === 'image');
  if (images.length === 0) throw new Error(NO_IMAGES_TEXT);
  const width = even(options.width);
  const height = even(options.height);
  const count = images.length;
  const music = options.audio ? ((await probeFile(bridge, options.audio)).duration ?? 0) : null;
  // Fitted to music of a known length, the seconds typed are not used.
  const fitted = options.fitToAudio && music !== null && music > 0;
  const refused = !fitted && ruleProblem('"Secondi per immagine"', options.secondsPerImage, IMAGE_SECONDS);
  if (refused) throw new Error(refused);
  const timing = slideshowTiming(count, options.secondsPerImage, options.fade, music, options.fitToAudio);
  const seconds = fixed3(timing.perImage);
  const inputs = images.flatMap((path) => ['-loop', '1', '-t', seconds, '-i', path]);
  const musicArgs = options.audio
    ? {
        input: ['-i', options.audio],
        output: [
          '-map', `${count}:a:0`, '-c:a', 'aac', '-b:a', '192k',
          '-af', `afade=t=out:st=${fixed3(Math.max(0, timing.length - 2))}:d=2`,
        ],
      }
    : { input: [], output: [] };
  const written = new WrittenFiles(bridge);
  return written.guard(async () => {
    const output = written.claim(await uniquePath(options.output, bridge));
    await bridge.mkdirp(folderOf(output));
    await bridge.ffmpeg(
      [
        ...ffmpegPrefix, ...inputs, ...musicArgs.input,
        '-filter_complex', slideshowGraph(count, width, height, timing), '-map', '[v]', ...musicArgs.output,
        '-c:v', 'libx264', '-crf', '20', '-preset', 'medium', '-pix_fmt', 'yuv420p',
        '-t', fixed3(timing.length), '-movflags', '+faststart', output,
      ],
      { duration: timing.length, signal: context.signal, onProgress: (fraction) => context.onProgress(fraction) },
    );
    return [output];
  });
}
