// "PDF → immagini": the documents, the export settings, and one job per document that starts at
// once and runs beside the others.
import { useState } from 'react';
import type { FileFilter } from '../../bridge/core_types';
import { fileName } from '../../shared/paths';
import { exportPdfPages } from '../../tools/pdf/export_pdf_pages';
import { webCanvas } from '../../tools/pdf/page_canvas';
import {
  defaultPdfSettings,
  PDF_FORMATS,
  PDF_RESOLUTIONS,
  type PdfExportSettings,
  type PdfFormat,
} from '../../tools/pdf/pdf_settings';
import { useApp } from '../app_context';
import { ToolLayout } from '../shell/ToolLayout';
import { Field } from '../widgets/Field';
import { FilePicker } from '../widgets/FilePicker';
import { FolderPicker } from '../widgets/FolderPicker';
import { Slider } from '../widgets/Slider';

const PDF_FILTER: FileFilter = { name: 'PDF', extensions: ['pdf'] };

const isPdf = (path: string) => path.toLowerCase().endsWith('.pdf');

export function PdfView() {
  const { store, services } = useApp();
  const [files, setFiles] = useState<string[]>([]);
  const [settings, setSettings] = useState<PdfExportSettings>(defaultPdfSettings);
  const patch = (change: Partial<PdfExportSettings>) => setSettings((current) => ({ ...current, ...change }));

  const start = () => {
    for (const path of files) {
      store.runToolJob('pdf', fileName(path), (report) =>
        exportPdfPages(services, webCanvas, path, settings, report),
      );
    }
  };

  return (
    <ToolLayout
      type="pdf"
      title="PDF → immagini"
      intro="Esporta le pagine di un PDF come immagini."
      actions={
        <button type="button" className="btn primary" disabled={files.length === 0} onClick={start}>
          Esporta pagine
        </button>
      }
    >
      <FilePicker
        label="Trascina qui i PDF"
        files={files}
        onChange={setFiles}
        filters={[PDF_FILTER]}
        accept={isPdf}
      />
      <div className="grid2">
        <Field label="Formato">
          <select
            value={settings.format}
            onChange={(event) => patch({ format: event.target.value as PdfFormat })}
          >
            {PDF_FORMATS.map((format) => (
              <option key={format.value} value={format.value}>
                {format.label}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Risoluzione">
          <select
            value={String(settings.resolution)}
            onChange={(event) => patch({ resolution: Number(event.target.value) })}
          >
            {PDF_RESOLUTIONS.map((dpi) => (
              <option key={dpi} value={dpi}>
                {dpi} DPI
              </option>
            ))}
          </select>
        </Field>
      </div>
      {settings.format !== 'png' ? (
        <Field label="Qualità">
          <Slider value={settings.quality} min={30} max={100} onChange={(quality) => patch({ quality })} />
        </Field>
      ) : null}
      <Field label="Pagine" hint="Vuoto = tutte. Esempi: 1-3, 5, 10-">
        <input
          type="text"
          value={settings.pages}
          placeholder="tutte"
          onChange={(event) => patch({ pages: event.target.value })}
        />
      </Field>
      <Field label="Destinazione" group>
        <FolderPicker value={settings.destination} onChange={(destination) => patch({ destination })} />
      </Field>
    </ToolLayout>
  );
}
