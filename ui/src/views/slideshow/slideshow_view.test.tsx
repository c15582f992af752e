// The slideshow view: its controls by choice, and the job's options.
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../test/fake_transport';
import { renderApp } from '../../test/render_app';
import { SlideshowView } from './SlideshowView';

afterEach(cleanup);

describe('slideshow view', () => {
  it('fits to the music by default, and sends the chosen frame, fade and output', async () => {
    const slideshow = vi.fn(async () => []);
    const app = renderApp(<SlideshowView />, { engines: { slideshow } });
    expect((screen.getByText('Crea video') as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText('Secondi per immagine')).toBeTruthy();
    expect(screen.getByText('0.8 s')).toBeTruthy();
    app.transport.openAnswers.push(['/p/a.jpg', '/p/b.png'], ['/m/canzone.mp3']);
    const [images, music] = screen.getAllByText('Scegli…');
    fireEvent.click(images);
    await act(settle);
    fireEvent.click(music);
    await act(settle);
    expect(screen.queryByText('Secondi per immagine')).toBeNull();
    fireEvent.change(screen.getByRole('combobox'), { target: { value: '2' } });
    fireEvent.change(screen.getByRole('slider'), { target: { value: '0' } });
    expect(screen.getByText('Nessuna')).toBeTruthy();
    app.transport.saveAnswer = '/p/video.mp4';
    fireEvent.click(screen.getByText('Crea video'));
    await act(settle);
    expect(app.transport.saveRequests[0]).toEqual({ defaultPath: '/p/Slideshow.mp4', filters: [{ name: 'MP4', extensions: ['mp4'] }] });
    expect(slideshow).toHaveBeenCalledWith(
      {
        images: ['/p/a.jpg', '/p/b.png'], audio: '/m/canzone.mp3', secondsPerImage: 4, fitToAudio: true,
        width: 1080, height: 1920, fade: 0, output: '/p/video.mp4',
      },
      expect.anything(),
    );
  });

  it('holds the seconds per image to at least half a second and sends the value shown', async () => {
    const slideshow = vi.fn(async () => []);
    const app = renderApp(<SlideshowView />, { engines: { slideshow } });
    app.transport.openAnswers.push(['/p/a.jpg']);
    fireEvent.click(screen.getAllByText('Scegli…')[0]);
    await act(settle);
    const field = screen.getByRole('spinbutton') as HTMLInputElement;
    fireEvent.change(field, { target: { value: '0' } });
    fireEvent.blur(field);
    expect(field.value).toBe('0.5');
    app.transport.saveAnswer = '/p/video.mp4';
    fireEvent.click(screen.getByText('Crea video'));
    await act(settle);
    expect(slideshow).toHaveBeenCalledWith(expect.objectContaining({ secondsPerImage: 0.5, fitToAudio: false }), expect.anything());
  });
});
