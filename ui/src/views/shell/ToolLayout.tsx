import type { ReactNode } from 'react';
import type { ToolType } from '../../store/state';
import { ToolJobList } from './ToolJobList';

/** The frame of every tool view: the form on the left, the tool's jobs on the right. */
export function ToolLayout({
  type,
  title,
  intro,
  children,
  actions,
}: {
  type: ToolType;
  title: string;
  intro: string;
  children?: ReactNode;
  actions?: ReactNode;
}) {
  return (
    <div className="tool">
      <div className="tool-form">
        <h2>{title}</h2>
        <p className="muted">{intro}</p>
        {children}
        {actions ? <div className="tool-actions">{actions}</div> : null}
      </div>
      <ToolJobList type={type} />
    </div>
  );
}
