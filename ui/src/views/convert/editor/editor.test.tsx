// The crop and trim editor over the store: what it writes into the file's settings, how the crop
// follows the pointer inside the picture, and the ffmpeg frames used when the video cannot play.
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../../test/fake_transport';
import type { HarnessOptions } from '../../../test/app_harness';
import { renderApp } from '../../../test/render_app';
import { ConvertView } from '../ConvertView';

afterEach(cleanup);

const VIDEO = '/v/clip.mp4';
const PORTRAIT = '/v/foto.jpg';
const WIDE = '/v/wide.png';

async function openOn(path: string, options: HarnessOptions = {}) {
  const app = renderApp(<ConvertView />, options);
  await act(() => app.store.addFiles([path]));
  await act(settle);
  fireEvent.doubleClick(app.view.container.querySelector('.queue .row')!);
  const dialog = screen.getByRole('dialog');
  const settings = () => app.store.getState().items[0].settings;
  return { app, dialog, settings };
}

/** Tells the editor the picture has loaded, at this natural size. */
function loadPicture(dialog: HTMLElement, width: number, height: number) {
  const element = dialog.querySelector('.ed-picture video, .ed-picture img')!;
  if (element.tagName === 'VIDEO') {
    Object.defineProperty(element, 'videoWidth', { value: width });
    Object.defineProperty(element, 'videoHeight', { value: height });
    fireEvent.loadedMetadata(element);
  } else {
    Object.defineProperty(element, 'naturalWidth', { value: width });
    Object.defineProperty(element, 'naturalHeight', { value: height });
    fireEvent.load(element);
  }
}

const key = (name: string, shiftKey = false) => fireEvent.keyDown(document.body, { key: name, shiftKey });
const apply = (dialog: HTMLElement) => fireEvent.click(within(dialog).getByText('Applica'));

describe('trim', () => {
  it('sets in and out from the playhead with the keys and writes them with three decimals', async () => {
    const { dialog, settings } = await openOn(VIDEO);
    loadPicture(dialog, 640, 360);
    expect(within(dialog).getByText(/I\/O imposta inizio\/fine · Spazio riproduce/)).toBeTruthy();
    key('ArrowRight', true);
    key('ArrowRight', true);
    key('ArrowRight');
    key('i');
    for (let n = 0; n < 5; n++) key('ArrowRight', true);
    key('O');
    expect(within(dialog).getByText('Durata 0:05.0')).toBeTruthy();
    apply(dialog);
    expect(settings()).toMatchObject({ trimStart: 2.033, trimEnd: 7.033 });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('puts the in point 0.1 s before the out point when the playhead is past it; ends count as no trim', async () => {
    const { dialog, settings } = await openOn(VIDEO);
    for (let n = 0; n < 3; n++) key('ArrowRight', true);
    key('o');
    for (let n = 0; n < 5; n++) key('ArrowRight', true);
    key('i');
    apply(dialog);
    expect(settings()).toMatchObject({ trimStart: 2.9, trimEnd: 3 });

    const again = await openOn(VIDEO);
    const [start, end] = within(again.dialog).getAllByRole('textbox');
    fireEvent.change(start, { target: { value: '0:00.005' } });
    fireEvent.blur(start);
    fireEvent.change(end, { target: { value: '0:09.995' } });
    fireEvent.blur(end);
    apply(again.dialog);
    expect(again.settings()).toMatchObject({ trimStart: null, trimEnd: null });
  });

  it('Escape, Annulla and the backdrop close without writing anything', async () => {
    for (const close of ['Escape', 'Annulla', 'backdrop']) {
      const { dialog, settings } = await openOn(VIDEO);
      key('ArrowRight', true);
      key('i');
      if (close === 'Escape') key('Escape');
      else if (close === 'Annulla') fireEvent.click(within(dialog).getByText('Annulla'));
      else fireEvent.click(dialog.parentElement!);
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(settings().trimStart).toBeNull();
      cleanup();
    }
  });
});

describe('crop', () => {
  // picture, ratio -> size shown on the box, crop stored (whole, even, inside the picture)
  const ratioCrops: [number, number, string, string, object][] = [
    [1080, 1920, '16:9', '1080×608', { x: 0, y: 656, w: 1080, h: 608 }],
    [1081, 1081, '1:1', '1081×1081', { x: 0, y: 0, w: 1080, h: 1080 }],
  ];
  it.each(ratioCrops)('a ratio gives the largest centred crop (%i×%i, %s)', async (width, height, ratio, shown, stored) => {
    const { dialog, settings } = await openOn(PORTRAIT);
    expect(within(dialog).queryByText(/I\/O/)).toBeNull();
    loadPicture(dialog, width, height);
    fireEvent.click(within(dialog).getByText(ratio));
    expect(within(dialog).getByText(shown)).toBeTruthy();
    apply(dialog);
    expect(settings().crop).toEqual(stored);
  });

  // The stage is 800×450 before it is measured: a 1600×900 picture is shown at half size, so
  // each pointer pixel is two source pixels.
  it('follows the pointer in source pixels, held inside the picture', async () => {
    const { dialog, settings } = await openOn(WIDE);
    loadPicture(dialog, 1600, 900);
    const picture = within(dialog).getByTestId('ed-picture');
    fireEvent.pointerDown(picture, { clientX: 100, clientY: 50, button: 0 });
    fireEvent.pointerMove(picture, { clientX: 101, clientY: 51 });
    expect(within(dialog).queryByTestId('ed-crop')).toBeNull();
    fireEvent.pointerMove(picture, { clientX: 2000, clientY: -30 });
    fireEvent.pointerUp(picture, { clientX: 2000, clientY: -30 });
    apply(dialog);
    expect(settings().crop).toEqual({ x: 200, y: 0, w: 1400, h: 100 });
  });

  it('moves the box within the picture, keeps the shape of a ratio on a corner drag, and drops a tiny crop', async () => {
    const { dialog, settings } = await openOn(WIDE);
    loadPicture(dialog, 1600, 900);
    const picture = within(dialog).getByTestId('ed-picture');
    fireEvent.click(within(dialog).getByText('4:5'));
    // 4:5 centred: 720×900 at (440, 0). Drag it far right: it stops at the edge.
    fireEvent.pointerDown(picture, { clientX: 400, clientY: 200, button: 0 });
    fireEvent.pointerMove(picture, { clientX: 900, clientY: 300 });
    fireEvent.pointerUp(picture);
    expect(within(dialog).getByTestId('ed-crop').style.left).toBe('440px');
    // The north-west handle dragged towards the middle: the south-east corner stays, 4:5 kept.
    const handle = dialog.querySelector('.ed-handle.nw')!;
    fireEvent.pointerDown(handle, { clientX: 440, clientY: 0, button: 0 });
    fireEvent.pointerMove(handle, { clientX: 600, clientY: 100 });
    fireEvent.pointerUp(handle);
    apply(dialog);
    expect(settings().crop).toEqual({ x: 1200, y: 400, w: 400, h: 500 });

    const again = await openOn(WIDE);
    loadPicture(again.dialog, 1600, 900);
    const stage = within(again.dialog).getByTestId('ed-picture');
    fireEvent.pointerDown(stage, { clientX: 10, clientY: 10, button: 0 });
    fireEvent.pointerMove(stage, { clientX: 13, clientY: 40 });
    expect(within(again.dialog).getByTestId('ed-crop')).toBeTruthy();
    fireEvent.pointerUp(stage);
    expect(within(again.dialog).queryByTestId('ed-crop')).toBeNull();
  });

  it('an image that cannot be shown says so and draws no crop', async () => {
    const { dialog } = await openOn(PORTRAIT);
    fireEvent.error(dialog.querySelector('.ed-picture img')!);
    expect(within(dialog).getByText(/Anteprima non disponibile per questo formato/)).toBeTruthy();
    fireEvent.pointerDown(within(dialog).getByTestId('ed-picture'), { clientX: 1, clientY: 1, button: 0 });
    fireEvent.pointerMove(within(dialog).getByTestId('ed-picture'), { clientX: 200, clientY: 200 });
    expect(within(dialog).queryByTestId('ed-crop')).toBeNull();
  });
});

describe('frames from ffmpeg when the video cannot play', () => {
  it('asks for one frame once the playhead rests, and takes the size from the probe', async () => {
    const extractFrame = vi.fn(async () => new Uint8Array([0xff, 0xd8, 0xff]));
    const { dialog, settings } = await openOn(VIDEO, { engines: { extractFrame } });
    fireEvent.error(dialog.querySelector('.ed-picture video')!);
    await waitFor(() => expect(extractFrame).toHaveBeenCalledTimes(1));
    expect(extractFrame).toHaveBeenCalledWith(VIDEO, 0, 1280);
    expect((within(dialog).getByTitle('Riproduci (Spazio)') as HTMLButtonElement).disabled).toBe(true);
    // Quick moves: only the last position is asked for.
    for (let n = 0; n < 4; n++) key('ArrowRight', true);
    await waitFor(() => expect(extractFrame).toHaveBeenCalledTimes(2));
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(extractFrame).toHaveBeenCalledTimes(2);
    expect(extractFrame).toHaveBeenLastCalledWith(VIDEO, 4, 1280);
    // The frame is 1280×720; the probe says 640×360, which is the crop's scale.
    const frame = dialog.querySelector('.ed-picture img')!;
    Object.defineProperty(frame, 'naturalWidth', { value: 1280 });
    Object.defineProperty(frame, 'naturalHeight', { value: 720 });
    fireEvent.load(frame);
    fireEvent.click(within(dialog).getByText('1:1'));
    apply(dialog);
    expect(settings().crop).toEqual({ x: 140, y: 0, w: 360, h: 360 });
  });
});

describe('playing', () => {
  // How playing stops: the video passes the out point, or ends before reaching it (the probe's
  // duration can run past the last frame).
  const stops: [string, (video: HTMLVideoElement) => void, string][] = [
    [
      'at the out point',
      (video) => {
        video.currentTime = 3.02;
        fireEvent.timeUpdate(video);
      },
      '0:03.0',
    ],
    [
      'when the video ends before it',
      (video) => {
        video.currentTime = 9.6;
        fireEvent.timeUpdate(video);
        Object.defineProperty(video, 'ended', { value: true, configurable: true });
        fireEvent.ended(video);
      },
      '0:09.6',
    ],
  ];
  it.each(stops)('pauses %s, and plays again from the in point', async (how, stop, shown) => {
    const { dialog } = await openOn(VIDEO);
    loadPicture(dialog, 640, 360);
    const video = dialog.querySelector('video')!;
    if (how === 'at the out point') {
      for (let n = 0; n < 3; n++) key('ArrowRight', true);
      key('o');
      for (let n = 0; n < 3; n++) key('ArrowLeft', true);
    }
    const play = vi.spyOn(video, 'play').mockResolvedValue(undefined);
    const pause = vi.spyOn(video, 'pause');
    key(' ');
    expect(play).toHaveBeenCalledTimes(1);
    stop(video);
    expect(within(dialog).getByText(shown)).toBeTruthy();
    // Stopped, so Space plays again, from the in point, instead of pausing.
    pause.mockClear();
    key(' ');
    expect(pause).not.toHaveBeenCalled();
    expect(play).toHaveBeenCalledTimes(2);
    expect(video.currentTime).toBe(0);
    expect(within(dialog).getByText('0:00.0')).toBeTruthy();
  });
});

describe('frame fallback failures', () => {
  it('a frame that cannot be made empties the picture and stops crop drawing until the next one arrives', async () => {
    let calls = 0;
    const extractFrame = vi.fn(async () => {
      calls += 1;
      if (calls === 2) throw new Error('ffmpeg: frame not found');
      return new Uint8Array([0xff, 0xd8, 0xff, calls]);
    });
    const { dialog, settings } = await openOn(VIDEO, { engines: { extractFrame } });
    fireEvent.error(dialog.querySelector('.ed-picture video')!);
    const frame = await waitFor(() => {
      const shown = dialog.querySelector('.ed-picture img');
      if (!shown) throw new Error('no frame yet');
      return shown;
    });
    Object.defineProperty(frame, 'naturalWidth', { value: 1280 });
    Object.defineProperty(frame, 'naturalHeight', { value: 720 });
    fireEvent.load(frame);
    fireEvent.click(within(dialog).getByText('1:1'));
    expect(within(dialog).getByTestId('ed-crop')).toBeTruthy();

    key('ArrowRight', true);
    await waitFor(() => expect(extractFrame).toHaveBeenCalledTimes(2));
    await waitFor(() => expect(dialog.querySelector('.ed-picture img')).toBeNull());
    expect(within(dialog).queryByTestId('ed-crop')).toBeNull();
    const picture = within(dialog).getByTestId('ed-picture');
    fireEvent.pointerDown(picture, { clientX: 5, clientY: 5, button: 0 });
    fireEvent.pointerMove(picture, { clientX: 100, clientY: 100 });
    fireEvent.pointerUp(picture);
    expect(within(dialog).queryByTestId('ed-crop')).toBeNull();

    key('ArrowRight', true);
    await waitFor(() => expect(dialog.querySelector('.ed-picture img')?.getAttribute('src')).toMatch(/^data:image\/jpeg/));
    expect(within(dialog).getByTestId('ed-crop')).toBeTruthy();
    apply(dialog);
    // The crop chosen before the failure, untouched by the presses on the empty picture.
    expect(settings().crop).toEqual({ x: 140, y: 0, w: 360, h: 360 });
  });
});

describe('opening', () => {
  it('opens from the row action and from the settings panel link', async () => {
    const app = renderApp(<ConvertView />);
    await act(() => app.store.addFiles([VIDEO]));
    await act(settle);
    fireEvent.click(within(app.view.container.querySelector('.queue .row')!).getByTitle('Editor: taglio e ritaglio'));
    expect(screen.getByRole('dialog')).toBeTruthy();
    key('Escape');
    act(() => app.store.setState({ selected: [app.store.getState().items[0].id] }));
    fireEvent.click(screen.getByText('Apri editor visivo'));
    expect(within(screen.getByRole('dialog')).getByText('clip.mp4')).toBeTruthy();
  });
});
