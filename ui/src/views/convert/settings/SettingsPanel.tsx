// The settings panel of the Convert view: which sections a selection gets; each section is a file
// of this folder.
import { useApp } from '../../app_context';
import type { ConvertItem } from '../../../store/state';
import { AudioSection } from './AudioSection';
import { CustomSection } from './CustomSection';
import { DestinationSection } from './DestinationSection';
import { EditSection } from './EditSection';
import { FiltersSection } from './FiltersSection';
import { FormatSection } from './FormatSection';
import { FramesSection } from './FramesSection';
import { GifSection } from './GifSection';
import { Head } from './Head';
import { LutSection } from './LutSection';
import { MetadataSection } from './MetadataSection';
import { within, type Patch } from './panel_parts';
import { PictureSection } from './PictureSection';
import { SubtitlesSection } from './SubtitlesSection';

/** Edits the settings of every selected item at once; controls show the first item's values. */
export function SettingsPanel({
  items,
  onOpenEditor,
}: {
  items: ConvertItem[];
  onOpenEditor: (id: string) => void;
}) {
  const { store } = useApp();
  store.select((state) => state.userPresets);
  const ids = items.map((item) => item.id);
  const settings = items[0].settings;
  const kind = store.findPreset(settings.presetId)?.kind;
  const patch: Patch = (change) => store.patchItems(ids, change);

  return (
    <div className="settings-panel">
      <Head items={items} />
      <FormatSection items={items} />
      {kind === 'custom' ? <CustomSection settings={settings} patch={patch} /> : null}
      {within(kind, 'video', 'hls', 'image') ? (
        <PictureSection settings={settings} patch={patch} kind={kind!} />
      ) : null}
      {kind === 'gif' ? <GifSection settings={settings} patch={patch} /> : null}
      {kind === 'frames' ? <FramesSection settings={settings} patch={patch} /> : null}
      {within(kind, 'video', 'gif', 'hls', 'frames', 'remux', 'audio', 'image') ? (
        <EditSection items={items} settings={settings} patch={patch} kind={kind!} onOpenEditor={onOpenEditor} />
      ) : null}
      {within(kind, 'video', 'hls', 'image', 'gif', 'frames') ? (
        <LutSection settings={settings} patch={patch} />
      ) : null}
      {kind === 'image' ? <FiltersSection settings={settings} patch={patch} /> : null}
      {within(kind, 'audio', 'video', 'hls') ? (
        <AudioSection items={items} settings={settings} patch={patch} kind={kind!} />
      ) : null}
      {within(kind, 'video', 'hls') ? <SubtitlesSection settings={settings} patch={patch} /> : null}
      {kind !== 'frames' && kind !== 'hls' ? (
        <MetadataSection items={items} settings={settings} patch={patch} />
      ) : null}
      <DestinationSection settings={settings} patch={patch} />
    </div>
  );
}
