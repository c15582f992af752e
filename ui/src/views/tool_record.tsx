// The record that puts a view into the interface: the sidebar entry, the view the content area
// shows, and the engines the tool hands to the service layer.
import type { ComponentType } from 'react';
import type { SystemBridge } from '../bridge/system_bridge';
import type { Engines } from '../services/engines';
import type { ViewId } from '../store/state';
import { PendingView } from './shell/PendingView';

export interface ToolRecord {
  /** The store's `view` while it is shown; also the type of its tool jobs. */
  id: ViewId;
  /** The sidebar's label, also the heading of a view not built yet. */
  label: string;
  /** Built afresh each time the view is shown. */
  View: ComponentType;
  /**
   * The engines the tool's work runs on, over the registered bridge; a method no tool supplies
   * stays the service layer's pending one.
   */
  engine?: (bridge: () => SystemBridge) => Partial<Engines>;
}

/** The record of a tool not built yet: its entry, and a view with its heading alone. */
export function pendingTool(id: ViewId, label: string): ToolRecord {
  return { id, label, View: () => <PendingView title={label} /> };
}
