import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { JobState } from '../../queue/job_types';
import { renderApp } from '../../test/render_app';
import { settle } from '../../test/fake_transport';
import { builtinPresets } from '../../services/presets/builtin_presets';
import { Field } from './Field';
import { FilePicker } from './FilePicker';
import { FolderPicker } from './FolderPicker';
import { Icon } from './Icon';
import { ICON_PATHS } from './icons';
import { JobOutputs } from './JobOutputs';
import { JobStatus } from './JobStatus';
import { NumberField, typedNumber } from './NumberField';
import { PresetSelect } from './PresetSelect';
import { ProgressBar } from './ProgressBar';
import { Section } from './Section';
import { Slider } from './Slider';
import { formatTimeToMillis } from '../../shared/format';
import { TimeField } from './TimeField';
import { Toggle } from './Toggle';

afterEach(cleanup);

describe('Icon', () => {
  it('draws the page icon for a name not in the table', () => {
    const { view } = renderApp(<Icon name="nope" size={14} />);
    const svg = view.container.querySelector('svg')!;
    expect(svg.querySelector('path')!.getAttribute('d')).toBe(ICON_PATHS.file);
    expect(svg.getAttribute('width')).toBe('14');
    expect(svg.getAttribute('aria-hidden')).toBe('true');
  });
});

describe('JobStatus', () => {
  const job = (patch: Partial<JobState>): JobState => ({ id: 'j', status: 'running', progress: 0, ...patch });
  it.each<[JobState | null, string, string | null]>([
    [null, 'Pronto', 'muted'],
    [job({ status: 'queued' }), 'In coda…', 'muted'],
    [job({ progress: 0.45, message: 'Passata 1 di 2', eta: 83 }), 'Passata 1 di 2 · 45% · 1:23 rimanenti', null],
    [job({ progress: 0.01, eta: 83 }), '1%', null],
    [job({ status: 'done', progress: 1 }), 'Completato', 'ok'],
    [job({ status: 'canceled' }), 'Annullato', 'muted'],
    [job({ status: 'error', error: 'Conversion failed!\nx.mp4: Invalid argument' }), 'Errore: x.mp4: Invalid argument', 'err'],
  ])('shows %j as %j', (state, text, look) => {
    const { view } = renderApp(<JobStatus job={state} />);
    const span = view.container.querySelector('span')!;
    expect(span.textContent).toBe(text);
    expect(span.getAttribute('class')).toBe(look);
  });

  it('offers the whole error text as hover hint and renders it as text', () => {
    const error = '<img src=x onerror=alert(1)>\nultima riga';
    const { view } = renderApp(<JobStatus job={{ id: 'j', status: 'error', progress: 0, error }} />);
    expect(view.container.querySelector('span')!.getAttribute('title')).toBe(error);
    expect(view.container.querySelector('img')).toBeNull();
  });

  it.each<[JobState['status'], boolean]>([
    ['queued', false],
    ['running', false],
    ['done', false],
    ['canceled', false],
    ['error', true],
  ])('a %s job offers a copy link: %j', (status, offered) => {
    renderApp(<JobStatus job={job({ status, error: status === 'error' ? 'x' : undefined })} />);
    expect(screen.queryByText('Copia') !== null).toBe(offered);
  });

  it('copies the whole error text, not just the line shown, and says so', async () => {
    const error = 'ffmpeg: scrittura non riuscita\n/home/anna/Video/vacanze.mp4: No space left on device';
    const { view } = renderApp(<JobStatus job={job({ status: 'error', error })} />);
    expect(view.container.querySelector('.err')!.textContent).toBe('Errore: /home/anna/Video/vacanze.mp4: No space left on device');
    const copy = screen.getByText('Copia');
    expect(copy.getAttribute('title')).toBe('Copia il messaggio completo');
    fireEvent.click(copy);
    await act(settle);
    expect(await navigator.clipboard.readText()).toBe(error);
    expect(copy.textContent).toBe('Copiato');
  });

  it('a refused clipboard leaves the link as it was', async () => {
    const write = vi.spyOn(navigator.clipboard, 'writeText').mockRejectedValue(new Error('negato'));
    renderApp(<JobStatus job={job({ status: 'error', error: 'x' })} />);
    fireEvent.click(screen.getByText('Copia'));
    await act(settle);
    expect(write).toHaveBeenCalledWith('x');
    expect(screen.getByText('Copia')).toBeTruthy();
    write.mockRestore();
  });
});

describe('ProgressBar', () => {
  it.each([
    ['running', 0.456, '46%'],
    ['done', 0.3, '100%'],
  ] as const)('a %s job at %j is %s wide', (status, progress, width) => {
    const { view } = renderApp(<ProgressBar job={{ id: 'j', status, progress }} />);
    const track = view.container.firstElementChild!;
    expect(track.className).toBe(`progress ${status}`);
    expect((track.firstElementChild as HTMLElement).style.width).toBe(width);
  });

  it('draws nothing without a job', () => {
    expect(renderApp(<ProgressBar job={null} />).view.container.innerHTML).toBe('');
  });
});

describe('JobOutputs', () => {
  it('offers the count and no "Apri" for three outputs', async () => {
    const { transport } = renderApp(<JobOutputs outputs={['/o/1.png', '/o/2.png', '/o/3.png']} />);
    transport.on('reveal', () => null);
    expect(screen.getByRole('button').textContent).toBe(' Mostra (3 file)');
    fireEvent.click(screen.getByRole('button'));
    await settle();
    expect(transport.callsOf('reveal')[0].args).toEqual({ path: '/o/1.png' });
  });

  it('offers "Apri" for one output', async () => {
    const { transport } = renderApp(<JobOutputs outputs={['/o/1.mp4']} />);
    transport.on('open_path', () => null);
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual([' Mostra ', 'Apri']);
    fireEvent.click(screen.getByText('Apri'));
    await settle();
    expect(transport.callsOf('open_path')[0].args).toEqual({ path: '/o/1.mp4' });
  });

  it('shows nothing for no outputs', () => {
    expect(renderApp(<JobOutputs outputs={[]} />).view.container.innerHTML).toBe('');
  });
});

describe('TimeField', () => {
  it('reports the typed time when left, nothing when cleared, and shows what it holds', () => {
    const onChange = vi.fn();
    const { view } = renderApp(<TimeField value={5.34} onChange={onChange} />);
    const input = view.container.querySelector('input')!;
    expect(input.value).toBe('0:05.34');
    fireEvent.change(input, { target: { value: '1:30' } });
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.blur(input);
    expect(onChange).toHaveBeenLastCalledWith(90);
    fireEvent.change(input, { target: { value: '' } });
    fireEvent.blur(input);
    expect(onChange).toHaveBeenLastCalledWith(null);
  });

  it.each<[number | null, string, string, number | null]>([
    [null, 'abc', '', null],
    [90, '90', '1:30.0', 90],
    [90, '1:30', '1:30.0', 90],
    [12, 'xyz', '', null],
    [7, '', '', null],
    [null, '0:02.96', '0:02.96', 2.96],
    [null, '2,5', '0:02.5', 2.5],
    [null, '1:02:03.25', '1:02:03.25', 3723.25],
  ])('from %j, typing %j and leaving shows %j for the value %j', (start, typed, text, reached) => {
    const reported = vi.fn();
    function Holder() {
      const [value, setValue] = useState<number | null>(start);
      const change = (seconds: number | null) => {
        reported(seconds);
        setValue(seconds);
      };
      return <TimeField value={value} onChange={change} />;
    }
    const { view } = renderApp(<Holder />);
    const input = view.container.querySelector('input')!;
    fireEvent.change(input, { target: { value: typed } });
    fireEvent.blur(input);
    expect(reported).toHaveBeenLastCalledWith(reached);
    expect(input.value).toBe(text);
  });

  it('Enter leaves the field; passing through it without typing changes nothing', () => {
    const onChange = vi.fn();
    const { view } = renderApp(
      <>
        <TimeField value={2.96} onChange={onChange} />
        <TimeField value={null} onChange={onChange} />
      </>,
    );
    const [first, second] = view.container.querySelectorAll('input');
    first.focus();
    fireEvent.focus(first);
    fireEvent.blur(first);
    second.focus();
    fireEvent.blur(second);
    expect(onChange).not.toHaveBeenCalled();
    expect([first.value, second.value]).toEqual(['0:02.96', '']);
    first.focus();
    fireEvent.change(first, { target: { value: '0:03.5' } });
    fireEvent.keyDown(first, { key: 'Enter' });
    expect(document.activeElement).not.toBe(first);
    expect(onChange).toHaveBeenCalledWith(3.5);
  });

  it('shows the value its parent keeps, not the one typed', () => {
    // The editor holds the start a tenth before the end: a larger start typed is not taken.
    const { view } = renderApp(<TimeField value={9.9} onChange={() => undefined} />);
    const input = view.container.querySelector('input')!;
    fireEvent.change(input, { target: { value: '0:20' } });
    expect(input.value).toBe('0:20');
    fireEvent.blur(input);
    expect(input.value).toBe('0:09.9');
  });

  it('takes a new value from outside', () => {
    const { view } = renderApp(<TimeField value={1} onChange={() => undefined} />);
    view.rerender(<TimeField value={65} onChange={() => undefined} />);
    expect(view.container.querySelector('input')!.value).toBe('1:05.0');
  });

  it.each<[number | null, string]>([
    [null, ''],
    [0, '0:00.0'],
    [2.96, '0:02.96'],
    [3, '0:03.0'],
    [12.3456, '0:12.346'],
    [59.9996, '1:00.0'],
    [3723.05, '1:02:03.05'],
    [Number.NaN, ''],
    [-1.5, '-0:01.5'],
  ])('formatTimeToMillis(%j) is %j', (seconds, text) => {
    expect(formatTimeToMillis(seconds)).toBe(text);
  });
});

describe('NumberField', () => {
  it('reports nothing (not 0) when cleared, else the number', () => {
    const onChange = vi.fn();
    const { view } = renderApp(<NumberField value={3} onChange={onChange} suffix="MB" />);
    const input = view.container.querySelector('input')!;
    fireEvent.change(input, { target: { value: '' } });
    expect(onChange).toHaveBeenLastCalledWith(null);
    fireEvent.change(input, { target: { value: '12' } });
    expect(onChange).toHaveBeenLastCalledWith(12);
    expect(view.container.querySelector('.suffix')!.textContent).toBe('MB');
  });

  const wholeLimits = { min: 16, max: 4096, whole: true };
  it.each<[string, string, boolean, { min?: number; max?: number; whole?: boolean }, number | null | undefined]>([
    ['empty', '', false, wholeLimits, null],
    ['inside', '640', false, wholeLimits, 640],
    ['zero', '0', false, wholeLimits, 16],
    ['negative', '-5', false, wholeLimits, 16],
    ['a fraction rounds, halves upward', '20.5', false, wholeLimits, 21],
    ['a tiny fraction', '0.001', false, wholeLimits, 16],
    ['above the maximum', '10000', false, wholeLimits, 4096],
    ['letters: no report', '', true, wholeLimits, undefined],
    ['an exponent', '1e3', false, wholeLimits, 1000],
    ['a fraction where fractions are fine', '0.02', false, { min: 0.04, max: 3600 }, 0.04],
    ['no limits', '-7.25', false, {}, -7.25],
  ])('%s: %j reports %j', (_, text, badInput, limits, expected) => {
    expect(typedNumber(text, badInput, limits)).toBe(expected);
  });

  it('shows what is typed while edited and the value in use once left or on Enter', () => {
    const reported: (number | null)[] = [];
    function Holder() {
      const [value, setValue] = useState<number | null>(480);
      return (
        <NumberField
          value={value}
          onChange={(next) => {
            reported.push(next);
            setValue(next ?? 480);
          }}
          min={16}
          max={4096}
          whole
        />
      );
    }
    const { view } = renderApp(<Holder />);
    const input = view.container.querySelector('input')!;
    for (const [text, held, shown] of [
      ['-5', 16, '16'],
      ['2.5', 16, '16'],
      ['10000', 4096, '4096'],
      ['', null, '480'],
      ['333.5', 334, '334'],
    ] as const) {
      input.focus();
      fireEvent.change(input, { target: { value: text } });
      expect([input.value, reported.at(-1)]).toEqual([text, held]);
      if (text === '') fireEvent.blur(input);
      else fireEvent.keyDown(input, { key: 'Enter' });
      expect(input.value).toBe(shown);
    }
  });
});

describe('PresetSelect', () => {
  it('lists the extra options, then one group per preset group in order of first occurrence', () => {
    const user = { id: 'user-1', name: 'Mio', group: 'Personalizzati', kind: 'audio' as const, ext: 'mp3' };
    const { view } = renderApp(
      <PresetSelect value="auto" onChange={() => undefined} presets={[...builtinPresets, user]} extra={[{ value: 'auto', label: 'Automatico (in base al tipo)' }]} />,
    );
    const select = view.container.querySelector('select')!;
    expect(select.firstElementChild!.textContent).toBe('Automatico (in base al tipo)');
    expect([...select.querySelectorAll('optgroup')].map((g) => g.getAttribute('label'))).toEqual([
      'Video', 'Audio', 'Immagini', 'Strumenti', 'Personalizzati',
    ]);
    expect(select.querySelectorAll('option')).toHaveLength(32);
  });
});

describe('FolderPicker', () => {
  it('keeps the folder when the dialog is cancelled and resets with the plain button', async () => {
    const onChange = vi.fn();
    const { transport } = renderApp(<FolderPicker value="/home/u/Video" onChange={onChange} />);
    transport.openAnswers.push(null);
    fireEvent.click(screen.getByText('Scegli…'));
    await settle();
    expect(onChange).toHaveBeenLastCalledWith('/home/u/Video');
    fireEvent.click(screen.getByTitle('Usa la cartella del file'));
    expect(onChange).toHaveBeenLastCalledWith(null);
  });

  it('shows the file folder text when no folder is set', () => {
    renderApp(<FolderPicker value={null} onChange={() => undefined} />);
    expect(screen.getByText('Stessa cartella del file')).toBeTruthy();
    expect(screen.queryByTitle('Usa la cartella del file')).toBeNull();
  });
});

describe('FilePicker', () => {
  const files = ['/m/1.mp4', '/m/2.mp4', '/m/3.mp4'];

  it('moves a file up and disables up on the first row and down on the last', () => {
    const onChange = vi.fn();
    renderApp(<FilePicker label="File" files={files} onChange={onChange} />);
    const ups = screen.getAllByTitle('Su') as HTMLButtonElement[];
    const downs = screen.getAllByTitle('Giù') as HTMLButtonElement[];
    expect(ups.map((b) => b.disabled)).toEqual([true, false, false]);
    expect(downs.map((b) => b.disabled)).toEqual([false, false, true]);
    fireEvent.click(ups[1]);
    expect(onChange).toHaveBeenLastCalledWith(['/m/2.mp4', '/m/1.mp4', '/m/3.mp4']);
    fireEvent.click(screen.getAllByTitle('Rimuovi')[0]);
    expect(onChange).toHaveBeenLastCalledWith(['/m/2.mp4', '/m/3.mp4']);
  });

  it('shows names as text with the whole path as hint', () => {
    const path = '/m/<img src=x onerror=alert(1)>.mp4';
    renderApp(<FilePicker label="File" files={[path]} onChange={() => undefined} />);
    const name = screen.getByTitle(path);
    expect(name.textContent).toBe('<img src=x onerror=alert(1)>.mp4');
    expect(name.querySelector('img')).toBeNull();
  });

  it('takes drops: appended when multi, the first path alone when single', () => {
    const onChange = vi.fn();
    const multi = renderApp(<FilePicker label="File" files={['/m/0.mp4']} onChange={onChange} accept={(p) => p.endsWith('.mp4')} />);
    const picker = multi.view.container.querySelector('.filepick')!;
    multi.pointAt(picker);
    act(() => multi.transport.drag({ type: 'enter', paths: ['/m/9.txt'], x: 1, y: 1 }));
    expect(picker.className).toBe('filepick over');
    act(() => multi.transport.drag({ type: 'drop', paths: ['/m/9.txt', '/m/1.mp4', '/m/2.mp4'], x: 1, y: 1 }));
    expect(onChange).toHaveBeenLastCalledWith(['/m/0.mp4', '/m/1.mp4', '/m/2.mp4']);
    expect(picker.className).toBe('filepick');
    cleanup();

    const single = renderApp(<FilePicker label="File" files={['/m/0.mp4']} onChange={onChange} multi={false} />);
    single.pointAt(single.view.container.querySelector('.filepick'));
    act(() => single.transport.drag({ type: 'drop', paths: ['/m/5.mp4', '/m/6.mp4'], x: 1, y: 1 }));
    expect(onChange).toHaveBeenLastCalledWith(['/m/5.mp4']);
    expect(screen.queryByTitle('Su')).toBeNull();
  });

  it('an empty list offers the dialog and hands on what was chosen', async () => {
    const onChange = vi.fn();
    const filters = [{ name: 'Immagini', extensions: ['png'] }];
    const { transport } = renderApp(<FilePicker label="Trascina qui" files={[]} onChange={onChange} filters={filters} />);
    transport.openAnswers.push(['/a.png', '/b.png']);
    fireEvent.click(screen.getByText('Scegli…'));
    await settle();
    expect(onChange).toHaveBeenLastCalledWith(['/a.png', '/b.png']);
    expect(transport.openRequests[0]).toEqual({ multiple: true, directory: false, filters });
  });
});

describe('Field, Section, Toggle and Slider', () => {
  it('a click on a field label reaches its control', () => {
    const onChange = vi.fn();
    renderApp(
      <Field label="Avvio automatico" hint="Parte subito">
        <input type="checkbox" onChange={(event) => onChange(event.target.checked)} />
      </Field>,
    );
    fireEvent.click(screen.getByText('Avvio automatico'));
    expect(onChange).toHaveBeenCalledWith(true);
    expect(screen.getByText('Parte subito').className).toBe('hint');
  });

  it('a toggle reports its new state', () => {
    const onChange = vi.fn();
    renderApp(<Toggle on={false} onChange={onChange} label="Muto" />);
    fireEvent.click(screen.getByText('Muto'));
    expect(onChange).toHaveBeenCalledWith(true);
  });

  it('a slider shows its formatted value and reports numbers', () => {
    const onChange = vi.fn();
    const { view } = renderApp(<Slider value={1.5} onChange={onChange} min={0} max={3} step={0.1} format={(v) => `${v}×`} />);
    expect(view.container.querySelector('.slider-val')!.textContent).toBe('1.5×');
    fireEvent.change(view.container.querySelector('input')!, { target: { value: '2' } });
    expect(onChange).toHaveBeenCalledWith(2);
  });

  it('a section has its title as a level-4 heading and the right-hand element', () => {
    const { view } = renderApp(<Section title="Audio" right={<button type="button">Azzera</button>}><p>corpo</p></Section>);
    const head = view.container.querySelector('.section-head')!;
    expect(head.querySelector('h4')!.textContent).toBe('Audio');
    expect(head.querySelector('button')!.textContent).toBe('Azzera');
  });
});
