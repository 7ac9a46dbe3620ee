// Runs the fake engine on its own for manual use and benchmarks: npx tsx web/e2e/fakeEngine/main.ts
import { startFakeEngine } from "./server";

const engine = await startFakeEngine();
console.log(engine.url);
const stop = () => void engine.close().then(() => process.exit(0));
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
