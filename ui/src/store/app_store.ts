import { errorText } from '../bridge/errors';
import type { JobState } from '../queue/job_types';
import { kindOf } from '../services/kinds';
import { fileName } from '../shared/paths';
import type { ServiceLayer } from '../services/service_layer';
import type { ConversionPreset, UserPreset } from '../services/presets/conversion_preset';
import {
  defaultSettings,
  type ConversionSettings,
} from '../services/presets/conversion_settings';
import { defaultPresetForKind } from '../services/presets/preset_rules';
import { readSettings, SETTINGS_KEYS, settingsOf } from '../services/app_settings';
import { createAnalysisActions } from './analysis_actions';
import { readUserPresets } from './data_file_reading';
import { lutCardActions } from './lut_cards';
import { newId } from './new_id';
import { useSelect } from './use_select';
import {
  initialState,
  type AppState,
  type ConvertItem,
  type ToolJob,
  type ToolType,
} from './state';

export type StoreServices = Pick<
  ServiceLayer,
  | 'probe'
  | 'thumb'
  | 'convert'
  | 'cancel'
  | 'onJob'
  | 'setConcurrency'
  | 'caps'
  | 'userPresets'
  | 'saveUserPresets'
  | 'appSettings'
  | 'saveAppSettings'
  | 'analyze'
  | 'lutPreview'
>;

export type Patch = Partial<AppState>;
type Listener = () => void;

const ACTIVE = new Set(['running', 'queued']);

/** Settings keys that a user preset never carries over from the file it was saved from. */
const NOT_IN_USER_PRESETS = [
  'outputDir',
  'crop',
  'trimStart',
  'trimEnd',
  'subtitleFile',
  'metadata',
] as const;

function toolJobLabel(entry: ToolJob, patch: Partial<JobState>): string {
  const written = patch.status === 'done' && patch.outputs?.length === 1 ? patch.outputs[0] : null;
  return entry.labelIsOutput && written !== null ? fileName(written) : entry.label;
}

export type AppStore = ReturnType<typeof createAppStore>;

/** The interface's one store. State changes only through setState and the actions below. */
export function createAppStore(services: StoreServices) {
  let state: AppState = initialState();
  const listeners = new Set<Listener>();
  // Entries of the presets file that are not presets: never shown, always written back.
  let unreadablePresets: unknown[] = [];

  function getState(): AppState {
    return state;
  }

  function setState(patch: Patch | ((current: AppState) => Patch)): void {
    const changes = typeof patch === 'function' ? patch(state) : patch;
    state = { ...state, ...changes };
    for (const listener of [...listeners]) listener();
    if (SETTINGS_KEYS.some((key) => key in changes)) saveSettings();
  }

  function saveSettings(): void {
    // A failed write is not reported; the store keeps the new values for this run.
    services.saveAppSettings(settingsOf(state)).catch(() => undefined);
  }

  function subscribe(listener: Listener): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }

  const selectable = { getState, subscribe };

  /**
   * A view's subscription (a hook, called while the view draws): the selector's result on the
   * current state; the view is drawn again when that result is no longer the same value.
   */
  function select<T>(selector: (current: AppState) => T): T {
    return useSelect(selectable, selector);
  }

  function allPresets(): ConversionPreset[] {
    return [...state.presets, ...state.userPresets.map((entry) => entry.preset)];
  }

  function findPreset(id: string): ConversionPreset | undefined {
    return allPresets().find((preset) => preset.id === id);
  }

  function settingsFor(
    presetId: string,
    base: Readonly<ConversionSettings> = defaultSettings,
  ): ConversionSettings {
    const preset = findPreset(presetId);
    const saved = state.userPresets.find((entry) => entry.preset.id === presetId)?.settings;
    return structuredClone({
      ...base,
      ...preset?.defaults,
      ...saved,
      presetId,
      outputDir: state.outputDir,
    });
  }

  function mapItems(ids: readonly string[], change: (item: ConvertItem) => ConvertItem): void {
    const wanted = new Set(ids);
    setState((current) => ({
      items: current.items.map((item) => (wanted.has(item.id) ? change(item) : item)),
    }));
  }

  function updateJob(patch: Partial<JobState> & { id: string }): void {
    const current = getState();
    const inItems = current.items.some((item) => item.job?.id === patch.id);
    const inTools = current.toolJobs.some((entry) => entry.id === patch.id);
    if (!inItems && !inTools) return;
    setState((latest) => ({
      items: inItems
        ? latest.items.map((item) =>
            item.job?.id === patch.id ? { ...item, job: { ...item.job, ...patch } } : item,
          )
        : latest.items,
      toolJobs: inTools
        ? latest.toolJobs.map((entry) =>
            entry.id === patch.id
              ? { ...entry, label: toolJobLabel(entry, patch), job: { ...entry.job, ...patch } }
              : entry,
          )
        : latest.toolJobs,
    }));
  }

  function startItem(itemId: string): void {
    const item = state.items.find((candidate) => candidate.id === itemId);
    if (!item || (item.job && ACTIVE.has(item.job.status))) return;
    const preset = findPreset(item.settings.presetId);
    if (!preset) return;
    const jobId = `${item.id}:${newId()}`;
    mapItems([itemId], (current) => ({
      ...current,
      job: { id: jobId, status: 'queued', progress: 0 },
    }));
    services.convert(jobId, item.path, item.settings, preset).catch((failure: unknown) => {
      updateJob({ id: jobId, status: 'error', progress: 0, error: errorText(failure) });
    });
  }

  async function addFiles(paths: string[], presetId?: string | null): Promise<ConvertItem[]> {
    const known = new Set(state.items.map((item) => item.path));
    const fresh = paths.filter((path) => {
      if (known.has(path)) return false;
      known.add(path);
      return true;
    });
    if (fresh.length === 0) return [];

    const automatic = !presetId && state.newPreset === 'auto';
    const added: ConvertItem[] = fresh.map((path) => {
      const chosen = presetId || (automatic ? defaultPresetForKind(kindOf(path)) : state.newPreset);
      return { id: newId(), path, settings: settingsFor(chosen) };
    });
    setState((current) => ({ items: [...current.items, ...added] }));

    const infos = await services.probe(fresh);
    const infoOf = new Map(added.map((item, at) => [item.id, infos[at]]));
    setState((current) => ({
      items: current.items.map((item) => {
        const info = infoOf.get(item.id);
        if (!info) return item;
        const kindChanged = info.kind !== kindOf(item.path);
        if (automatic && current.newPreset === 'auto' && kindChanged) {
          return { ...item, info, settings: settingsFor(defaultPresetForKind(info.kind)) };
        }
        return { ...item, info };
      }),
    }));

    for (const item of added) {
      const kind = infoOf.get(item.id)?.kind;
      if (kind !== 'video' && kind !== 'image') continue;
      services.thumb(item.path).then((thumb) => {
        mapItems([item.id], (current) => ({ ...current, thumb }));
      });
    }

    if (state.autoStart || presetId) {
      for (const item of added) startItem(item.id);
    }
    return added;
  }

  /**
   * Queues a tool job shown under `label`. With `labelIsOutput` the label is the name chosen for
   * the output, which the engine may have to number to overwrite nothing: the finished job then
   * shows the name it wrote.
   */
  function queueToolJob(
    type: ToolType,
    label: string,
    submit: (id: string) => Promise<unknown>,
    { labelIsOutput = false }: { labelIsOutput?: boolean } = {},
  ): string {
    const id = `${type}:${newId()}`;
    const entry: ToolJob = {
      id,
      type,
      label,
      ...(labelIsOutput ? { labelIsOutput } : {}),
      job: { id, status: 'queued', progress: 0 },
    };
    setState((current) => ({ toolJobs: [entry, ...current.toolJobs] }));
    new Promise((resolve) => resolve(submit(id))).catch((failure: unknown) => {
      updateJob({ id, status: 'error', progress: 0, error: errorText(failure) });
    });
    return id;
  }

  function runToolJob(
    type: ToolType,
    label: string,
    work: (report: (fraction: number, message?: string) => void) => Promise<string[]>,
  ): string {
    const id = `${type}:${newId()}`;
    const entry: ToolJob = { id, type, label, job: { id, status: 'running', progress: 0 } };
    setState((current) => ({ toolJobs: [entry, ...current.toolJobs] }));
    let ended = false;
    const report = (fraction: number, message?: string) => {
      if (!ended) updateJob({ id, status: 'running', progress: fraction, message });
    };
    new Promise<string[]>((resolve) => resolve(work(report))).then(
      (outputs) => {
        ended = true;
        updateJob({ id, status: 'done', progress: 1, outputs });
      },
      (failure: unknown) => {
        ended = true;
        updateJob({ id, status: 'error', progress: 0, error: errorText(failure) });
      },
    );
    return id;
  }

  async function saveUserPreset(
    name: string,
    settings: ConversionSettings,
  ): Promise<string | undefined> {
    const source = findPreset(settings.presetId);
    if (!source) return undefined;
    const id = 'user-' + newId();
    const preset: ConversionPreset = {
      ...structuredClone(source),
      id,
      name: name.trim(),
      group: 'Personalizzati',
      builtin: false,
    };
    const kept: Partial<ConversionSettings> = structuredClone(settings);
    for (const key of NOT_IN_USER_PRESETS) delete kept[key];
    kept.presetId = id;
    const entry: UserPreset = { preset, settings: kept };
    setState((current) => ({ userPresets: [...current.userPresets, entry] }));
    await writeUserPresets();
    return id;
  }

  async function deleteUserPreset(presetId: string): Promise<void> {
    setState((current) => ({
      userPresets: current.userPresets.filter((entry) => entry.preset.id !== presetId),
    }));
    await writeUserPresets();
  }

  function writeUserPresets(): Promise<void> {
    return services.saveUserPresets([...state.userPresets, ...unreadablePresets]);
  }

  async function start(): Promise<void> {
    services.onJob(updateJob);
    const [presetsContent, settingsContent] = await Promise.all([
      services.userPresets(),
      services.appSettings(),
    ]);
    const { presets, unreadable } = readUserPresets(presetsContent);
    unreadablePresets = unreadable;
    setState({ userPresets: presets, ...readSettings(settingsContent) });
    services.setConcurrency(state.concurrency);
    try {
      const caps = await services.caps();
      setState({ caps });
    } catch {
      // Conversions report the failure themselves; the settings view keeps showing detection.
    }
  }

  return {
    getState,
    setState,
    subscribe,
    select,
    allPresets,
    findPreset,
    settingsFor,
    addFiles,
    patchItems(ids: string[], patch: Partial<ConversionSettings>): void {
      mapItems(ids, (item) => ({
        ...item,
        settings: { ...item.settings, ...structuredClone(patch) },
      }));
    },
    changePreset(ids: string[], presetId: string): void {
      mapItems(ids, (item) => {
        const { trimStart, trimEnd, crop, metadata, outputDir, lutFile } = item.settings;
        return {
          ...item,
          settings: {
            ...settingsFor(presetId),
            trimStart,
            trimEnd,
            crop,
            metadata,
            outputDir,
            lutFile,
          },
        };
      });
    },
    startItem,
    startAll(): void {
      for (const item of state.items) {
        if (!item.job || item.job.status !== 'done') startItem(item.id);
      }
    },
    removeItems(ids: string[]): void {
      const removed = new Set(ids);
      for (const item of state.items) {
        if (removed.has(item.id) && item.job && ACTIVE.has(item.job.status)) {
          services.cancel(item.job.id);
        }
      }
      setState((current) => ({
        items: current.items.filter((item) => !removed.has(item.id)),
        selected: current.selected.filter((id) => !removed.has(id)),
      }));
    },
    queueToolJob,
    runToolJob,
    updateJob,
    saveUserPreset,
    deleteUserPreset,
    ...createAnalysisActions({ getState, setState, analyze: services.analyze }),
    start,
    ...lutCardActions({ getState, setState }, services),
  };
}
