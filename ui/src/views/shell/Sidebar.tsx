import { useApp } from '../app_context';
import { Icon } from '../widgets/Icon';
import { hasActivity } from './activity';
import { VIEWS } from '../tool_list';
import { Logo } from './Logo';

export function Sidebar() {
  const { store } = useApp();
  const view = store.select((state) => state.view);
  const items = store.select((state) => state.items);
  const toolJobs = store.select((state) => state.toolJobs);
  return (
    <nav className="sidebar">
      <div className="brand">
        <Logo />
        <span>Morfanto</span>
      </div>
      {VIEWS.map((entry) => {
        const classes = ['nav'];
        if (entry.id === view) classes.push('active');
        if (entry.id === 'settings') classes.push('bottom');
        return (
          <button
            key={entry.id}
            type="button"
            className={classes.join(' ')}
            onClick={() => store.setState({ view: entry.id })}
          >
            <Icon name={entry.id} />
            <span>{entry.label}</span>
            {hasActivity({ items, toolJobs }, entry.id) ? <span className="dot" /> : null}
          </button>
        );
      })}
    </nav>
  );
}
