import { useApp } from '../app_context';
import { Icon } from './Icon';

/** Links to reveal the first output and, for a single output, to open it. */
export function JobOutputs({ outputs }: { outputs: string[] | null | undefined }) {
  const { services } = useApp();
  if (!outputs || outputs.length === 0) return null;
  const ignore = () => undefined;
  return (
    <span className="outputs">
      <button
        type="button"
        className="link"
        onClick={() => services.reveal(outputs[0]).catch(ignore)}
      >
        <Icon name="folder" size={14} /> Mostra {outputs.length > 1 ? `(${outputs.length} file)` : null}
      </button>
      {outputs.length === 1 ? (
        <button type="button" className="link" onClick={() => services.open(outputs[0]).catch(ignore)}>
          Apri
        </button>
      ) : null}
    </span>
  );
}
