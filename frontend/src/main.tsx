import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./app/app-root";
import { prepareFirstScreen } from "./app/first-screen";
import "./styles/index.css";

void prepareFirstScreen().then(() =>
  createRoot(document.getElementById("root") as HTMLElement).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  ),
);
