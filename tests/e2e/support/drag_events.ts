// A file-drag event as the page's listener receives it.
export type DragEventSeen = { type: string; paths?: string[]; position?: { x: number; y: number } };
