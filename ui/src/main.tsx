import { startInterface } from './app';
import { shellTransport } from './bridge/shell_transport';
import { setEmbeddedRendererFiles } from './tools/pdf/embedded_renderer_files';
import './styles.css';

setEmbeddedRendererFiles();
const root = document.getElementById('root');
if (root) startInterface(shellTransport(), root);
