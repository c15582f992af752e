import { startInterface } from './app';
import { shellTransport } from './bridge/shell_transport';
import { setPdfWorkerSource } from './tools/pdf/worker_source';
import './styles.css';

setPdfWorkerSource();
const root = document.getElementById('root');
if (root) startInterface(shellTransport(), root);
