import { useState } from 'react';
import { fileName, folderOf, joinPath } from '../../shared/paths';
import { useApp } from '../app_context';
import { AUDIO_AND_VIDEO_FILTER, IMAGE_FILTER, isAudioOrVideo, isImage } from '../shell/file_filters';
import { ToolLayout } from '../shell/ToolLayout';
import { Field } from '../widgets/Field';
import { FilePicker } from '../widgets/FilePicker';
import { NumberField } from '../widgets/NumberField';
import { Slider } from '../widgets/Slider';
import { Toggle } from '../widgets/Toggle';
import { IMAGE_SECONDS } from '../../tools/slideshow/slideshow_plan';
import { FRAME_FORMATS } from './frame_formats';

export function SlideshowView() {
  const { store, services } = useApp();
  const [images, setImages] = useState<string[]>([]);
  const [music, setMusic] = useState<string | null>(null);
  const [seconds, setSeconds] = useState<number | null>(4);
  const [fit, setFit] = useState(true);
  const [formatAt, setFormatAt] = useState(0);
  const [fade, setFade] = useState(0.8);

  const start = async () => {
    const output = await services.saveAs(joinPath(folderOf(images[0]), 'Slideshow.mp4'), [
      { name: 'MP4', extensions: ['mp4'] },
    ]);
    if (!output) return;
    const format = FRAME_FORMATS[formatAt];
    const options = {
      images,
      audio: music,
      secondsPerImage: seconds ?? 4,
      fitToAudio: fit && music !== null,
      width: format.width,
      height: format.height,
      fade,
      output,
    };
    store.queueToolJob('slideshow', fileName(output), (id) => services.slideshow(id, options), {
      labelIsOutput: true,
    });
  };

  return (
    <ToolLayout
      type="slideshow"
      title="Slideshow"
      intro="Crea un video da una serie di immagini, con musica di sottofondo e dissolvenze."
      actions={
        <button type="button" className="btn primary" disabled={images.length === 0} onClick={start}>
          Crea video
        </button>
      }
    >
      <FilePicker
        label="Trascina qui le immagini (l'ordine conta)"
        files={images}
        onChange={setImages}
        filters={[IMAGE_FILTER]}
        accept={isImage}
      />
      <FilePicker
        label="Musica di sottofondo (facoltativa)"
        files={music ? [music] : []}
        onChange={(files) => setMusic(files[0] ?? null)}
        multi={false}
        filters={[AUDIO_AND_VIDEO_FILTER]}
        accept={isAudioOrVideo}
      />
      {music ? <Toggle on={fit} onChange={setFit} label="Adatta la durata delle immagini alla musica" /> : null}
      {fit && music ? null : (
        <Field label="Secondi per immagine">
          <NumberField value={seconds} onChange={setSeconds} {...IMAGE_SECONDS} step={0.5} />
        </Field>
      )}
      <Field label="Formato">
        <select value={formatAt} onChange={(event) => setFormatAt(Number(event.target.value))}>
          {FRAME_FORMATS.map((format, at) => (
            <option key={format.label} value={at}>
              {format.label}
            </option>
          ))}
        </select>
      </Field>
      <Field label="Dissolvenza tra le immagini">
        <Slider
          value={fade}
          onChange={setFade}
          min={0}
          max={2}
          step={0.1}
          format={(value) => (value === 0 ? 'Nessuna' : `${value.toFixed(1)} s`)}
        />
      </Field>
    </ToolLayout>
  );
}
