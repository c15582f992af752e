import { useEffect, useRef, useState } from 'react';
import type { PresetKind } from '../../../services/presets/conversion_preset';
import type { ConvertItem } from '../../../store/state';
import { useApp } from '../../app_context';

/**
 * Why the trim leaves nothing of one of the selected files, as the conversion would find it: the
 * files are looked at one after another in the background, and a newer trim stops the look.
 * Nothing while looking, so no refusal is shown that the conversion would not make.
 */
export function useTrimProblem(items: ConvertItem[], kind: PresetKind): string | null {
  const { services } = useApp();
  const [problem, setProblem] = useState<string | null>(null);
  const latest = useRef(items);
  latest.current = items;
  const key = JSON.stringify([
    kind,
    items.map((item) => [item.path, item.info !== undefined, item.settings.trimStart, item.settings.audioTrack]),
  ]);
  useEffect(() => {
    const controller = new AbortController();
    setProblem(null);
    void (async () => {
      for (const item of latest.current) {
        if (!item.info) continue;
        const text = await services
          .trimProblem(item.info, item.settings, kind, controller.signal)
          .catch(() => null);
        if (controller.signal.aborted) return;
        if (text) {
          setProblem(text);
          return;
        }
      }
    })();
    return () => controller.abort();
  }, [key, kind, services]);
  return problem;
}
