import { describe, expect, it } from 'vitest';
import { FakeTransport } from '../../test/fake_transport';
import { createDropZoneHub, type DropZone } from './drop_zone_hub';

/** A page where each point names the element under it. */
function setup(ratio = 1) {
  document.body.innerHTML = `
    <div id="view">
      <div id="picker"><span id="picker-row"></span></div>
      <div id="outer"><div id="inner"><span id="inner-text"></span></div></div>
      <div id="loose"></div>
    </div>`;
  const points = new Map<string, string>();
  const at = (x: number, y: number, id: string) => points.set(`${x},${y}`, id);
  const hub = createDropZoneHub({
    elementFromPoint: (x, y) => {
      const id = points.get(`${x},${y}`);
      return id ? document.getElementById(id) : null;
    },
    devicePixelRatio: () => ratio,
  });
  const transport = new FakeTransport();
  hub.install(transport);
  const log: string[] = [];
  const zone = (id: string, priority: number, accept?: (path: string) => boolean) => {
    const dropped: string[][] = [];
    const spec: DropZone = {
      element: () => document.getElementById(id),
      accept: accept ?? (() => true),
      onDrop: (paths) => dropped.push(paths),
      setHover: (on) => log.push(`${id}:${on ? 'on' : 'off'}`),
      priority,
    };
    return { dropped, unregister: hub.register(spec) };
  };
  return { hub, transport, at, zone, log };
}

const isAudio = (path: string) => /\.(mp3|flac|wav)$/.test(path);

describe('DropZoneHub', () => {
  it('gives a drop on a picker inside the analysis view to the picker, elsewhere to the view', () => {
    const { transport, at, zone } = setup();
    const view = zone('view', 0, isAudio);
    const picker = zone('picker', 10);
    at(10, 10, 'picker-row');
    at(50, 50, 'loose');
    transport.drag({ type: 'drop', paths: ['/a.mp3'], x: 10, y: 10 });
    transport.drag({ type: 'drop', paths: ['/b.mp3'], x: 50, y: 50 });
    expect(picker.dropped).toEqual([['/a.mp3']]);
    expect(view.dropped).toEqual([['/b.mp3']]);
  });

  it.each([
    ['inner registered last', ['outer', 'inner']],
    ['inner registered first', ['inner', 'outer']],
  ])('gives a drop on nested zones of equal priority to the inner one (%s)', (_, order) => {
    const { transport, at, zone } = setup();
    const zones = Object.fromEntries(order.map((id) => [id, zone(id, 1)]));
    at(5, 5, 'inner-text');
    transport.drag({ type: 'drop', paths: ['/x.mp4'], x: 5, y: 5 });
    expect(zones.inner.dropped).toEqual([['/x.mp4']]);
    expect(zones.outer.dropped).toEqual([]);
  });

  it('between equal unrelated candidates the earlier registered wins', () => {
    const { hub, at } = setup();
    const dropped: string[] = [];
    for (const name of ['first', 'second']) {
      hub.register({ element: () => document.getElementById('loose'), accept: () => true, onDrop: () => dropped.push(name), setHover: () => undefined, priority: 0 });
    }
    at(1, 1, 'loose');
    hub.handle({ type: 'drop', paths: ['/x'], x: 1, y: 1 });
    expect(dropped).toEqual(['first']);
  });

  it('passes only accepted paths, in the order given, and calls nothing when none are accepted', () => {
    const { transport, at, zone } = setup();
    const view = zone('view', 0, isAudio);
    at(50, 50, 'loose');
    transport.drag({ type: 'drop', paths: ['/a.mp4', '/b.flac', '/c.txt', '/d.wav'], x: 50, y: 50 });
    transport.drag({ type: 'drop', paths: ['/e.txt'], x: 50, y: 50 });
    expect(view.dropped).toEqual([['/b.flac', '/d.wav']]);
  });

  it('tests positions in page pixels on a screen with a device pixel ratio of 2', () => {
    const { transport, at, zone } = setup(2);
    const picker = zone('picker', 10);
    at(400, 300, 'picker-row');
    transport.drag({ type: 'drop', paths: ['/a.mp3'], x: 800, y: 600 });
    expect(picker.dropped).toEqual([['/a.mp3']]);
  });

  it('a drop outside every zone does nothing', () => {
    const { transport, zone } = setup();
    const view = zone('view', 0);
    transport.drag({ type: 'drop', paths: ['/a.mp3'], x: 999, y: 999 });
    expect(view.dropped).toEqual([]);
  });

  it('tells zones when the pointer comes and goes, whatever they accept', () => {
    const { transport, at, zone, log } = setup();
    zone('view', 0, isAudio);
    zone('picker', 10, () => false);
    at(10, 10, 'picker-row');
    at(50, 50, 'loose');
    transport.drag({ type: 'enter', paths: ['/a.txt'], x: 50, y: 50 });
    transport.drag({ type: 'over', x: 50, y: 50 });
    transport.drag({ type: 'over', x: 10, y: 10 });
    transport.drag({ type: 'drop', paths: ['/a.txt'], x: 10, y: 10 });
    expect(log).toEqual(['view:on', 'view:off', 'picker:on', 'picker:off']);
  });

  it('keeps the dragging flag while files are over the window and tells watchers of real changes only', () => {
    const { hub, transport, at, zone, log } = setup();
    zone('view', 0);
    at(50, 50, 'loose');
    const seen: boolean[] = [];
    hub.watchDragging(() => seen.push(hub.dragging()));
    transport.drag({ type: 'enter', paths: ['/a'], x: 50, y: 50 });
    transport.drag({ type: 'over', x: 50, y: 50 });
    expect(hub.dragging()).toBe(true);
    transport.drag({ type: 'leave' });
    expect(hub.dragging()).toBe(false);
    transport.drag({ type: 'leave' });
    expect(seen).toEqual([true, false]);
    expect(log).toEqual(['view:on', 'view:off']);
  });

  it('forgets a removed zone under the pointer without telling it', () => {
    const { transport, at, zone, log } = setup();
    const picker = zone('picker', 10);
    at(10, 10, 'picker-row');
    transport.drag({ type: 'enter', paths: ['/a'], x: 10, y: 10 });
    picker.unregister();
    transport.drag({ type: 'leave' });
    transport.drag({ type: 'drop', paths: ['/a'], x: 10, y: 10 });
    expect(log).toEqual(['picker:on']);
    expect(picker.dropped).toEqual([]);
  });

  it('listens to the shell only once', () => {
    const { hub, transport } = setup();
    hub.install(transport);
    expect(transport.dragListeners).toHaveLength(1);
  });

  it('ignores zones whose element is not drawn', () => {
    const { hub, transport, at, zone } = setup();
    const detached = document.createElement('div');
    const outer = zone('outer', 0);
    hub.register({ element: () => detached, accept: () => true, onDrop: () => { throw new Error('not drawn'); }, setHover: () => undefined, priority: 99 });
    hub.register({ element: () => null, accept: () => true, onDrop: () => { throw new Error('no element'); }, setHover: () => undefined, priority: 99 });
    at(5, 5, 'inner-text');
    transport.drag({ type: 'drop', paths: ['/a'], x: 5, y: 5 });
    expect(outer.dropped).toEqual([['/a']]);
  });
});
