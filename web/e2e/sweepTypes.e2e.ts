// Every page against reads with numbers as text, objects for texts, replies of another shape.
import { useDesk } from "./harness";
import { sweepVariants } from "./sweep";

const desk = await useDesk();

describe("every page against hostile replies", () => {
  sweepVariants(desk, ["textNumbers", "objectsForText", "wrongShape"]);
});
