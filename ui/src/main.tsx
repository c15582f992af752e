import { startInterface } from './app';
import { shellTransport } from './bridge/shell_transport';
import './styles.css';

const root = document.getElementById('root');
if (root) startInterface(shellTransport(), root);
