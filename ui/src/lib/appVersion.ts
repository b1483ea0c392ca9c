// The application's version, taken from package.json when the page is built; the native build
// checks that package.json and its own version agree.
export { version as APP_VERSION } from '../../package.json'
