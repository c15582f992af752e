// What the Convert view computes from the store before drawing: selection, kinds and the texts of
// rows and panel.
import type { Capabilities } from '../../services/capabilities';
import type { MediaKind } from '../../services/kinds';
import type { MediaInfo, StreamInfo } from '../../services/media_info';
import { formatDuration, formatSize } from '../../shared/format';
import type { ConversionSettings } from '../../services/presets/conversion_settings';
import type { ConvertItem } from '../../store/state';

export interface ClickModifiers {
  toggle: boolean;
  range: boolean;
}

/**
 * The selection after a click on a row: Cmd/Ctrl adds or removes the row; Shift selects every
 * row from the anchor to this one in queue order; otherwise the row alone.
 */
export function selectionAfterClick(
  order: string[],
  selected: string[],
  anchor: string | null,
  clicked: string,
  modifiers: ClickModifiers,
): string[] {
  if (modifiers.toggle) {
    return selected.includes(clicked)
      ? selected.filter((id) => id !== clicked)
      : [...selected, clicked];
  }
  const from = anchor === null ? -1 : order.indexOf(anchor);
  const to = order.indexOf(clicked);
  if (modifiers.range && from >= 0 && to >= 0) {
    return order.slice(Math.min(from, to), Math.max(from, to) + 1);
  }
  return [clicked];
}

/** The probed kind the selected items share (unprobed counts as video); video when they differ. */
export function selectionKind(items: ConvertItem[]): MediaKind {
  const kinds = new Set(items.map((item) => item.info?.kind ?? 'video'));
  return kinds.size === 1 ? [...kinds][0] : 'video';
}

export function isActive(item: ConvertItem): boolean {
  return item.job?.status === 'queued' || item.job?.status === 'running';
}

/** "<w>×<h> · <duration> · <size> · <format>" of a probed file. */
export function metaLine(info: MediaInfo): string {
  let text = '';
  if (info.width !== undefined) text += `${info.width}×${info.height} · `;
  if (info.duration !== undefined) text += `${formatDuration(info.duration)} · `;
  text += formatSize(info.size);
  if (info.formatName) text += ' · ' + info.formatName.split(',')[0];
  return text;
}

function streamWord(stream: StreamInfo, info: MediaInfo): string {
  if (stream.type === 'video') return info.kind === 'image' ? 'Immagine' : 'Video';
  if (stream.type === 'audio') return 'Audio';
  if (stream.type === 'subtitle') return 'Sottotitoli';
  return stream.type;
}

/** The streams of a probed file, covers left out: "Video h264 · Audio aac (ita)". */
export function streamsLine(info: MediaInfo): string {
  return info.streams
    .filter((stream) => !stream.isCover)
    .map(
      (stream) =>
        `${streamWord(stream, info)} ${stream.codec}` +
        (stream.language ? ` (${stream.language})` : ''),
    )
    .join(' · ');
}

/** The short list of a row's edits: trim, crop, rotation, speed, subtitles, LUT, size target. */
export function editsSummary(settings: ConversionSettings): string {
  const edits: string[] = [];
  if (settings.trimStart !== null || settings.trimEnd !== null) {
    const end = settings.trimEnd !== null ? formatDuration(settings.trimEnd) : 'fine';
    edits.push(`${formatDuration(settings.trimStart ?? 0)}–${end}`);
  }
  if (settings.crop) edits.push('ritaglio');
  if (settings.rotate) edits.push(`${settings.rotate}°`);
  if (settings.speed !== 1) edits.push(`${settings.speed}×`);
  if (settings.subtitleFile) edits.push('sottotitoli');
  if (settings.lutFile) edits.push('LUT');
  if (settings.targetSizeMB !== null && settings.targetSizeMB > 0) {
    edits.push(`≤ ${settings.targetSizeMB} MB`);
  }
  return edits.join(' · ');
}

/** "Accelerazione hardware (nvenc, qsv)", the methods of the tested encoders in their order. */
export function hardwareLabel(caps: Capabilities | null): string {
  const methods: string[] = [];
  for (const name of caps?.hwEncoders ?? []) {
    const at = name.indexOf('_');
    const method = at < 0 ? name : name.slice(at + 1);
    if (!methods.includes(method)) methods.push(method);
  }
  return `Accelerazione hardware (${methods.length > 0 ? methods.join(', ') : 'non disponibile'})`;
}

export function qualityWord(quality: number): string {
  if (quality >= 85) return 'Massima';
  if (quality >= 65) return 'Alta';
  if (quality >= 40) return 'Media';
  return 'Bassa';
}

/** "Traccia 2: aac (eng) – Commento, 2 canali". */
export function audioTrackLabel(stream: StreamInfo, position: number): string {
  let text = `Traccia ${position}: ${stream.codec}`;
  if (stream.language) text += ` (${stream.language})`;
  if (stream.title) text += ` – ${stream.title}`;
  if (stream.channels) text += `, ${stream.channels} canali`;
  return text;
}

/** The source's tag of a metadata key as the prober gives it: lower-case name, else upper-case. */
export function sourceTag(info: MediaInfo | undefined, key: string): string {
  const tags = info?.tags ?? {};
  return tags[key] ?? tags[key.toUpperCase()] ?? '';
}
